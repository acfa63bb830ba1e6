// The memory probe; see memory.h.
#include "forms/toolkit/memory.h"

#include <cstdlib>

namespace forms::toolkit {

bool MemoryFor(std::size_t bytes) {
    void* probe = std::malloc(bytes);
    if (probe == nullptr) return false;
    std::free(probe);
    return true;
}

}  // namespace forms::toolkit

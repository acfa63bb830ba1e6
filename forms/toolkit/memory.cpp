// The memory probe; see memory.h.
#include "forms/toolkit/memory.h"

#include <sys/mman.h>

namespace forms::toolkit {

bool MemoryFor(std::size_t bytes) {
    // Address space asked of the system itself, not of the allocator: safe in
    // a signal handler and before main, as the start-up guard asks it there.
    void* probe = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (probe == MAP_FAILED) return false;
    munmap(probe, bytes);
    return true;
}

}  // namespace forms::toolkit

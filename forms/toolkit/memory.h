// Internal to the class library: whether memory is there before work that the
// libraries underneath do without checking for it.
#pragma once

#include <cstddef>

namespace forms::toolkit {

/// Whether a block of bytes can be had now: asked for and given back at once;
/// safe in a signal handler.
/// FLTK 1.3, Fontconfig and Xft take memory without looking at the result, so
/// memory that runs short inside them is a crash, not an error; work that
/// needs much is refused whole where this says no.
bool MemoryFor(std::size_t bytes);

}  // namespace forms::toolkit

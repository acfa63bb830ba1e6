// Internal to the application object: a start that fails for want of memory,
// said as such. The toolkit's libraries, Fontconfig and Xft fail in their own
// words, or crash, when memory runs short as they start; until start-up is over
// such an end is told for what it is.
#pragma once

namespace forms {

/// Whether the memory that starting takes is there (asked for and given back).
bool MemoryToStart();
/// Says in one line that the program cannot start for want of memory; exits 1.
[[noreturn]] void NoMemoryToStart();
/// From the display's opening (on) to the end of start-up (off): a crash, or
/// an end for an exception without memory to be thrown in, where memory is
/// indeed short, is said as a start that failed for want of it.
void GuardStart(bool on);

}  // namespace forms

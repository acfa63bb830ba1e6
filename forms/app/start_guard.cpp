// A start that fails for want of memory, said as such; see start_guard.h.
#include "forms/app/start_guard.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <utility>

#include "forms/app/application.h"
#include "forms/toolkit/memory.h"

namespace forms {

namespace {

// Whether the memory that starting takes is there: the toolkit, Fontconfig and
// Xft need a few megabytes beyond what is loaded before main, and where they do
// not get them they fail in their own words (Fontconfig "cannot get parse
// buffer", the toolkit "Unable to find fonts") or crash.
constexpr std::size_t kStartingNeeds = std::size_t{2} << 20;

// Fontconfig does not check every allocation: with memory short, the first
// font match, as the window is first drawn, can crash inside it, and so can the
// look-up of the faces the form is laid out for, just after. Until start-up is
// over (the accessibility module loaded) such a crash is told for what it is
// where memory is indeed short (asked with a system call: nothing else is safe
// here); otherwise the fault goes on to whoever handled it before (the
// sanitizers' handler, or the default).
struct sigaction previousSegv {};
// The title given before main, for an end while the libraries start.
const char* libraryStartTitle = "";
std::terminate_handler previousTerminate = nullptr;

// Where memory is indeed short, says that the program cannot start and ends it
// at once; otherwise returns. Safe in a signal handler and before main.
void EndIfMemoryShort() {
    if (!toolkit::MemoryFor(kStartingNeeds)) {
        static constexpr char kShort[] = " cannot start: there is not enough memory.\n";
        const bool named = Application != nullptr && !Application->Title.empty();
        const char* title = named ? Application->Title.c_str() : libraryStartTitle;
        [[maybe_unused]] ssize_t written = write(STDERR_FILENO, title, std::strlen(title));
        written = write(STDERR_FILENO, kShort, sizeof kShort - 1);
        _exit(EXIT_FAILURE);
    }
}

void CrashAtStart(int) {
    EndIfMemoryShort();
    sigaction(SIGSEGV, &previousSegv, nullptr);  // the fault comes again, to it
}

// The C++ runtime ends the program when an exception finds no memory to be
// thrown in, as the toolkit's library start-up's std::bad_alloc does.
[[noreturn]] void TerminateAtStart() {
    EndIfMemoryShort();
    if (previousTerminate != nullptr) previousTerminate();
    std::abort();
}

}  // namespace

bool MemoryToStart() { return toolkit::MemoryFor(kStartingNeeds); }

void NoMemoryToStart() {
    std::fprintf(stderr, "%s cannot start: there is not enough memory.\n", Application->Title.c_str());
    std::exit(EXIT_FAILURE);
}

void GuardStart(bool on) {
    if (on) {
        struct sigaction guard {};
        guard.sa_handler = CrashAtStart;
        sigemptyset(&guard.sa_mask);
        guard.sa_flags = SA_RESETHAND;
        sigaction(SIGSEGV, &guard, &previousSegv);
    } else {
        sigaction(SIGSEGV, &previousSegv, nullptr);
        if (previousTerminate != nullptr) std::set_terminate(std::exchange(previousTerminate, nullptr));
    }
}

void GuardLibraryStart(const char* title) noexcept {
    libraryStartTitle = title;
    previousTerminate = std::set_terminate(TerminateAtStart);
}

}  // namespace forms

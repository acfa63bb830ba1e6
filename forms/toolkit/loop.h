// Internal to the class library: the one place where the program waits. The
// main loop's wait, and every wait on another program (a selection's owner,
// the window manager, an input method, the accessibility bus), each with a
// deadline. Another loop hooked in (GLib's, which the accessibility module
// brings) is served in every one of them.
#pragma once

#include <chrono>
#include <functional>

namespace forms::toolkit {

using Clock = std::chrono::steady_clock;

/// Another loop to serve while the program waits; the accessibility module
/// hooks GLib's in once it runs.
struct TLoopHook {
    /// The main loop's wait: the next event of the toolkit or of the other loop.
    void (*waitForEvents)();
    /// Waits up to milliseconds for input on descriptor, the other loop served
    /// meanwhile (and never longer than it needs to be served again).
    void (*waitForInput)(int descriptor, int milliseconds);
};

/// From now on hook's loop is served in every wait; nullptr for none.
void HookLoop(const TLoopHook* hook);

/// Waits for the next event of the toolkit and handles it: the main loop's
/// wait, and that of every nested loop (a box's).
void WaitForEvents();

/// How often a wait looks at the display's queue though the connection
/// brought nothing new: what arrived may sit in Xlib's buffer already, read
/// with another reply.
constexpr std::chrono::milliseconds kLookEvery{20};

/// Waits until condition holds, asked at once and again whenever the display's
/// connection has input (and every look at least), or until deadline; whether
/// it held. The toolkit's events stay queued for after the wait (the condition
/// takes what it waits for, and may serve what cannot wait, a redraw, say);
/// the hooked loop is served meanwhile.
bool WaitFor(Clock::time_point deadline, const std::function<bool()>& condition,
             std::chrono::milliseconds look = kLookEvery);

/// The same without blocking, for a wait the window runs on through: step is
/// called from the toolkit's loop whenever descriptor() has input, and at least
/// every moment, until it returns false or deadline passes; then done is told
/// whether step finished in time. One at a time.
void WaitInBackground(Clock::time_point deadline, std::function<int()> descriptor, std::function<bool()> step,
                      std::function<void(bool finished)> done);

}  // namespace forms::toolkit

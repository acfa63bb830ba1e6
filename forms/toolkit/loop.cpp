// The program's waits, with the hooked loop served in each; see loop.h.
#include "forms/toolkit/loop.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <poll.h>

#include <algorithm>
#include <utility>

#include "forms/toolkit/toolkit.h"

namespace forms::toolkit {

namespace {

const TLoopHook* hooked = nullptr;

// Input on descriptor, or the time passing: the hooked loop is served meanwhile.
void WaitForInput(int descriptor, int milliseconds) {
    if (hooked != nullptr) {
        hooked->waitForInput(descriptor, milliseconds);
        return;
    }
    pollfd input{descriptor, POLLIN, 0};
    poll(&input, 1, milliseconds);
}

// What a background wait follows (WaitInBackground).
struct Background {
    Clock::time_point deadline;
    std::function<int()> descriptor;
    std::function<bool()> step;
    std::function<void(bool)> done;
    int watched = -1;
};

Background& TheBackground() {
    static Background background;
    return background;
}

// Between the descriptor's inputs, the steps come this often (for output that
// waited, and for the deadline).
constexpr double kBackgroundTick = 0.05;

void StepBackground(void*);

// The step runs from a time-out, where the toolkit's watch may change.
void BackgroundWoken(FL_SOCKET, void*) {
    Fl::remove_timeout(StepBackground);
    Fl::add_timeout(0.0, StepBackground);
}

void StepBackground(void*) {
    Background& background = TheBackground();
    Fl::remove_timeout(StepBackground);
    const bool more = background.step();
    const bool late = more && Clock::now() >= background.deadline;
    const int descriptor = more && !late ? background.descriptor() : -1;
    if (descriptor != background.watched) {
        if (background.watched >= 0) Fl::remove_fd(background.watched);
        if (descriptor >= 0) Fl::add_fd(descriptor, FL_READ, BackgroundWoken);
        background.watched = descriptor;
    }
    if (more && !late) {
        Fl::add_timeout(kBackgroundTick, StepBackground);
        return;
    }
    const std::function<void(bool)> done = std::move(background.done);
    background = Background{};
    Guarded([&] { done(!more); });
}

}  // namespace

void HookLoop(const TLoopHook* hook) { hooked = hook; }

void WaitForEvents() {
    if (hooked != nullptr) hooked->waitForEvents();
    else Fl::wait();
}

bool WaitFor(Clock::time_point deadline, const std::function<bool()>& condition, std::chrono::milliseconds look) {
    for (;;) {
        if (condition()) return true;
        // Rounded up: a wait never ends before its deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        // Before the display is open there is only the time to wait (a negative
        // descriptor is never ready).
        const int connection = fl_display != nullptr ? ConnectionNumber(fl_display) : -1;
        WaitForInput(connection, static_cast<int>(std::min<long long>(left, look.count())));
    }
}

void WaitInBackground(Clock::time_point deadline, std::function<int()> descriptor, std::function<bool()> step,
                      std::function<void(bool finished)> done) {
    Background& background = TheBackground();
    background.deadline = deadline;
    background.descriptor = std::move(descriptor);
    background.step = std::move(step);
    background.done = std::move(done);
    Fl::add_timeout(0.0, StepBackground);
}

}  // namespace forms::toolkit

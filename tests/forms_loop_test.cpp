// The program's one wait on other programs, apart from any display: it ends at
// its deadline or as soon as its condition holds, and a loop hooked in (the
// accessibility module's GLib) is served in every pause of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "forms/toolkit/loop.h"

namespace {

using forms::toolkit::Clock;
using std::chrono::milliseconds;

// Each case runs the same wait and differs only in the look at which the condition starts to hold.
// A limit of 0 covers a deadline that is already reached when the wait begins.
TEST(WaitFor, EndsAsSoonAsTheConditionHoldsAndOtherwiseAtTheDeadline) {
    struct Case {
        int holdsAtLook;  // -1: never
        milliseconds limit;
        bool held;
    };
    for (const Case& c : {Case{0, milliseconds(500), true}, Case{3, milliseconds(2000), true},
                          Case{-1, milliseconds(150), false}, Case{-1, milliseconds(0), false}}) {
        int looks = 0;
        const auto started = Clock::now();
        // The count is compared before it goes up, so 0 means the first look. With 3, three looks
        // fail and the fourth succeeds, leaving looks at 4; -1 never matches, as the count starts
        // at 0.
        const bool held = forms::toolkit::WaitFor(started + c.limit, [&] { return looks++ == c.holdsAtLook; },
                                                  milliseconds(20));
        const auto took = Clock::now() - started;
        EXPECT_EQ(held, c.held) << c.holdsAtLook;
        if (c.held) {
            EXPECT_EQ(looks, c.holdsAtLook + 1);
            // Three pauses of 20 ms take about 60 ms, far below half of the 2000 ms limit, so a
            // wait that slept on to its deadline would show here.
            EXPECT_LT(took, c.limit / 2) << "looked " << looks << " times";
        } else {
            EXPECT_GE(took, c.limit);
            // The 500 ms are slack for a busy machine; only the lower bound is exact.
            EXPECT_LT(took, c.limit + milliseconds(500));
        }
    }
}

// The hooks are free functions without a context argument, so what they see is kept in a global
// that the test clears before each wait.
struct Served {
    int pauses = 0;
    int longest = 0;
    int mainWaits = 0;
};
Served served;

// The parameter hides the milliseconds type named above, hence the full std::chrono name. Sleeping
// for the whole time asked makes a served pause take real time.
void HookedInput(int, int milliseconds) {
    ++served.pauses;
    served.longest = std::max(served.longest, milliseconds);
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
void HookedEvents() { ++served.mainWaits; }

TEST(WaitFor, AHookedLoopIsServedInEveryPauseNeverLongerThanALookUntilUnhooked) {
    // The hook is handed over by address, so it is static and outlives the test body.
    static const forms::toolkit::TLoopHook hook{HookedEvents, HookedInput};
    forms::toolkit::HookLoop(&hook);
    served = {};
    EXPECT_FALSE(forms::toolkit::WaitFor(Clock::now() + milliseconds(100), [] { return false; }, milliseconds(10)));
    forms::toolkit::WaitForEvents();
    // About ten pauses fit into 100 ms; asking for two leaves room for sleeps that overrun.
    EXPECT_GE(served.pauses, 2);
    EXPECT_LE(served.longest, 10);
    EXPECT_EQ(served.mainWaits, 1);
    // Unhooking also keeps these functions out of the waits of later tests. The counters are
    // cleared after it, so any pause counted below would come from a hook still in place.
    forms::toolkit::HookLoop(nullptr);
    served = {};
    EXPECT_FALSE(forms::toolkit::WaitFor(Clock::now() + milliseconds(50), [] { return false; }));
    EXPECT_EQ(served.pauses, 0);
}

}  // namespace

// The window's beat: when a changed frame is shown, and when vertical sync is given up.
#include <gtest/gtest.h>

#include "platform/steady_now.hpp"
#include "platform/window/pacing.hpp"

namespace pelvorin {
namespace {

using std::chrono::milliseconds;
using Time = Pacer::Time;

// The intro: a new frame a few milliseconds after each show, the wait ending up to 1 ms late.
TEST(Pacer, TheIntroRunsAtThirtyFiveFramesASecondWhateverTheWaitsOvershoot) {
    Pacer pacer;
    Time now = milliseconds(1000);
    const Time start = now;
    for (int frame = 0; frame < 350; ++frame) {
        const Time due = pacer.Due(now);
        now = std::max(now, due) + milliseconds(frame % 2);  // wakes late now and then
        pacer.Shown(due, now);
        now += milliseconds(3);  // drawing the next frame
    }
    // The 351st frame is due 10 s after the first: no drift from the late wake-ups.
    EXPECT_NEAR(std::chrono::duration<double>(pacer.Due(now) - start).count(), 10.0, 0.001);
}

// The hosts' own reading of the clock is the standard steady clock's, to the nanosecond.
TEST(SteadyNow, ReadsTheStandardSteadyClock) {
    for (int reading = 0; reading < 100; ++reading) {
        const auto before = std::chrono::steady_clock::now();
        const auto now = SteadyNow();
        const auto after = std::chrono::steady_clock::now();
        EXPECT_LE(before, now);
        EXPECT_LE(now, after);
    }
}

TEST(Pacer, AtMostOneFrameABeat) {
    Pacer pacer;
    pacer.Shown(milliseconds(0), milliseconds(0));
    EXPECT_EQ(pacer.Due(milliseconds(5)), pacingInterval);
    EXPECT_EQ(pacer.Due(pacingInterval - milliseconds(1)), pacingInterval);
}

TEST(Pacer, AfterAQuietSpellAChangeShowsAtOnce) {
    Pacer pacer;
    EXPECT_EQ(pacer.Due(milliseconds(7)), milliseconds(7));  // the first frame
    pacer.Shown(milliseconds(7), milliseconds(7));
    // A key at the prompt after five seconds of waiting reaches the screen without delay.
    EXPECT_EQ(pacer.Due(milliseconds(5007)), milliseconds(5007));
}

TEST(Pacer, ABeatMissedIsNotMadeUpInARush) {
    Pacer pacer;
    pacer.Shown(milliseconds(0), milliseconds(0));
    const Time due = pacer.Due(milliseconds(1));
    const Time late = due + milliseconds(100);  // the game was busy
    pacer.Shown(due, late);
    EXPECT_EQ(pacer.Due(late + milliseconds(1)), late + pacingInterval);
}

TEST(VsyncWatch, GivesUpOnlyAfterSlowPresentsInARow) {
    VsyncWatch watch;
    const std::chrono::nanoseconds slow = VsyncWatch::tooLong + milliseconds(1), fast = milliseconds(16);
    EXPECT_FALSE(watch.Presented(slow));
    EXPECT_FALSE(watch.Presented(slow));
    EXPECT_FALSE(watch.Presented(fast));  // a 60 Hz sync is fine
    EXPECT_FALSE(watch.Presented(slow));
    EXPECT_FALSE(watch.Presented(slow));
    EXPECT_TRUE(watch.Presented(slow));
    EXPECT_FALSE(watch.Presented(slow));  // once
}

}  // namespace
}  // namespace pelvorin

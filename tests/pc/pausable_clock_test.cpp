// The inspector's pause and step on the virtual clock: machine time stands
// still while paused, a step moves it exactly where asked, and a program
// waiting on the clock goes on only when time reaches its deadline.
#include "pc/pausable_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

constexpr uint64_t kMs = 1'000'000;

TEST(PausableClock, PauseStopsTimeStepMovesItResumeGoesOnFromThere) {
    pc::VirtualClock inner;
    pc::PausableClock clock(inner);
    inner.advance(10 * kMs);
    EXPECT_EQ(clock.now_ns(), 10 * kMs);

    clock.pause();
    inner.advance(1000 * kMs);
    EXPECT_TRUE(clock.paused());
    EXPECT_EQ(clock.now_ns(), 10 * kMs) << "no time passes while paused";

    clock.step_to(24 * kMs);
    EXPECT_EQ(clock.now_ns(), 24 * kMs) << "a step lands exactly, at once";
    inner.advance(500 * kMs);
    EXPECT_EQ(clock.now_ns(), 24 * kMs) << "and stands there";
    clock.step_to(5 * kMs);
    EXPECT_EQ(clock.now_ns(), 24 * kMs) << "never back";

    clock.resume();
    EXPECT_FALSE(clock.paused());
    EXPECT_EQ(clock.now_ns(), 24 * kMs);
    inner.advance(3 * kMs);
    EXPECT_EQ(clock.now_ns(), 27 * kMs) << "from where it stood";
    clock.step_to(100 * kMs);  // ignored while running
    EXPECT_EQ(clock.now_ns(), 27 * kMs);
}

TEST(PausableClock, AStepBeyondTheInnerClockIsStillAtOnce) {
    pc::VirtualClock inner;
    pc::PausableClock clock(inner);
    clock.pause();
    clock.step_to(14 * kMs);  // the inner clock is still at 0
    EXPECT_EQ(clock.now_ns(), 0u) << "the inner clock has not got there";
    inner.advance(1 * kMs);
    clock.step_to(14 * kMs);
    EXPECT_EQ(clock.now_ns(), 1 * kMs);
    clock.resume();
    inner.advance(13 * kMs);
    EXPECT_EQ(clock.now_ns(), 14 * kMs);
}

TEST(PausableClock, AWaitWhilePausedEndsOnlyWhenAStepOrResumeReachesIt) {
    pc::VirtualClock inner;
    pc::PausableClock clock(inner);
    inner.advance(10 * kMs);
    clock.pause();
    std::atomic<bool> woke{false};
    std::thread program([&] {
        clock.wait_until(30 * kMs);
        woke = true;
    });
    clock.step_to(20 * kMs);  // short of the deadline: still waiting
    clock.step_to(30 * kMs);  // there
    program.join();
    EXPECT_TRUE(woke);
    EXPECT_EQ(clock.now_ns(), 30 * kMs);

    std::thread second([&] { clock.wait_until(40 * kMs); });
    clock.resume();  // the virtual inner clock then moves to the deadline itself
    second.join();
    EXPECT_EQ(clock.now_ns(), 40 * kMs);
}

}  // namespace

// --goto in the window: waits pass at once up to the refresh asked for, as on
// the headless machine, and the clock stands paused there; resumed, it goes on
// with the inner clock from that time, not from the inner clock's.
TEST(PausableClock, RunAheadPassesWaitsAtOnceAndPausesWhereAsked) {
    pc::VirtualClock inner;
    pc::PausableClock clock(inner);
    clock.run_ahead_to(500 * kMs);
    clock.wait_until(100 * kMs);
    EXPECT_EQ(clock.now_ns(), 100 * kMs) << "a wait passes at once";
    EXPECT_EQ(inner.now_ns(), 0u) << "the inner clock never waited";
    EXPECT_FALSE(clock.paused());

    std::atomic<bool> done{false};
    std::thread program([&] {
        clock.wait_until(700 * kMs);  // past the run ahead: stands at its end
        done = true;
    });
    while (!clock.paused()) std::this_thread::yield();
    EXPECT_EQ(clock.now_ns(), 500 * kMs) << "paused exactly where asked";
    EXPECT_FALSE(done.load());
    clock.resume();
    program.join();  // its wait now on the inner clock: 200 ms of it
    EXPECT_EQ(clock.now_ns(), 700 * kMs) << "on from where it stood";
    EXPECT_EQ(inner.now_ns(), 200 * kMs) << "with the inner clock";
}

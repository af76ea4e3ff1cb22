// Machine time that moves only when the machine waits, over a clock that runs.
//
// On the headless machine the program's own work takes no machine time: the
// clock stands still between the waits for a retrace, a refresh, a delay or a
// key. In a window the real clock runs on while the program works, so the
// times at which it looks at its input, and what a poll loop sees, differ by
// those microseconds from a headless run. Run on this clock, a window's run
// keeps the headless machine's times exactly: each wait still sleeps until its
// real deadline, and the input that arrives while the program waits for a key
// is taken at the time it arrived. So a run whose input is saved (or replayed)
// in a window shows the frames the headless machine shows for the same input.
// Time the machine spends not waiting (opening the window, a slow frame) is not
// machine time: the machine falls behind the real clock and catches up by
// running its next refreshes without sleeping.
#pragma once

#include <algorithm>
#include <cstdint>

#include "pc/clock.h"

namespace host {

class SteppedClock final : public pc::Clock {
public:
    explicit SteppedClock(pc::Clock& running)
        : running_(running), epoch_(running.calendar_seconds()) {}

    uint64_t now_ns() const override { return now_; }
    void wait_until(uint64_t deadline_ns) override {
        running_.wait_until(deadline_ns);
        now_ = std::max(now_, deadline_ns);
    }
    // The calendar moves with machine time from the one at the start, as the
    // headless machine's does: a saved run's `calendar` gives it back.
    int64_t calendar_seconds() const override {
        return epoch_ + static_cast<int64_t>(now_ / 1'000'000'000u);
    }

    // After a wait for input that ended early (input came) or at `until`.
    void waited_for_input(uint64_t until) {
        now_ = std::max(now_, std::min(running_.now_ns(), until));
    }

private:
    pc::Clock& running_;
    int64_t epoch_;     // the calendar at machine time 0
    uint64_t now_ = 0;  // the machine starts at 0, as the headless one does
};

// How many looks at the input came before this one at the same machine time:
// what a saved script's `after N polls` counts, and what its player matches.
class PollCounter {
public:
    uint32_t look(uint64_t now) {
        if (looked_ && now == time_) return ++before_;
        looked_ = true;
        time_ = now;
        return before_ = 0;
    }

private:
    uint64_t time_ = 0;
    uint32_t before_ = 0;
    bool looked_ = false;
};

}  // namespace host

// The names these had before the hosts had a namespace of their own,
// kept for programs written against them until the next release.
namespace pc {
using PollCounter [[deprecated("now host::PollCounter")]] = host::PollCounter;
using SteppedClock [[deprecated("now host::SteppedClock")]] = host::SteppedClock;
}  // namespace pc

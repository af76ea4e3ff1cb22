// Machine time that follows the display's vsync, for the `display` presentation.
//
// Each refresh of the machine starts at a refresh of the display: between two
// vsyncs the machine's time runs with real time, but never past the end of its
// own refresh (a display slower than 70.086 Hz holds the machine at the end of
// the refresh until its next vsync), and at a vsync it moves to the start of
// its next refresh (a faster display skips the rest of one). So every frame a
// program draws per refresh is shown exactly once and motion is even; the
// program runs at display rate ÷ 70.086 of its speed. Without vsyncs (text
// mode, the window closed, the display stopped) the time runs free again after
// a few refreshes, from where it stood: it never goes back and never jumps.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "pc/clock.h"

namespace host {

// The arithmetic, on plain nanosecond counts, so it can be checked exactly.
class DisplayTimeline {
public:
    static constexpr uint64_t kFrameNs = 14'268'123;
    // With no vsync for this long, the machine's time runs free.
    static constexpr uint64_t kFreeAfterNs = 4 * kFrameNs;

    // Machine time at real time `real_ns` (never before the last vsync given).
    uint64_t machine_at(uint64_t real_ns) const;
    // A display vsync at real time `real_ns`.
    void vsync(uint64_t real_ns);
    // The real time at which machine time reaches `machine_ns`, if it does so
    // without another vsync; UINT64_MAX when only a vsync can bring it there.
    uint64_t real_time_of(uint64_t machine_ns) const;

private:
    uint64_t base_machine_ = 0;  // machine time at base_real_
    uint64_t base_real_ = 0;
    bool locked_ = false;  // refreshes follow vsyncs
};

class DisplayClock final : public pc::Clock {
public:
    DisplayClock();
    uint64_t now_ns() const override;
    void wait_until(uint64_t deadline_ns) override;
    int64_t calendar_seconds() const override;
    // Called by the window's thread when a present has returned at a vsync.
    void vsync();

private:
    uint64_t real_now() const;

    std::chrono::steady_clock::time_point start_;
    mutable std::mutex mutex_;
    std::condition_variable vsynced_;
    DisplayTimeline timeline_;
};

}  // namespace host

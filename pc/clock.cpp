/*
 * Counts machine time from the clock's construction on the steady clock, so setting the system's
 * date moves only calendar_seconds().
 */
#include "pc/clock.h"

#include <thread>

namespace pc {

RealClock::RealClock() : start_(std::chrono::steady_clock::now()) {}

uint64_t RealClock::now_ns() const {
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
}

void RealClock::wait_until(uint64_t deadline_ns) {
    // The deadline is a fixed point after start_, so oversleeping one wait does not push back the
    // next.
    std::this_thread::sleep_until(start_ + std::chrono::nanoseconds(deadline_ns));
}

int64_t RealClock::calendar_seconds() const {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace pc

/*
 * Maps real time to machine time, restarting the mapping at each vsync, and lets threads sleep
 * until a machine time is reached. DisplayTimeline holds the arithmetic; DisplayClock feeds it
 * steady time and guards it with one mutex, which now_ns(), wait_until() and vsync() all take.
 */
#include "host/sdl2/display_clock.h"

#include <algorithm>

namespace host {

uint64_t DisplayTimeline::machine_at(uint64_t real_ns) const {
    const uint64_t since = real_ns > base_real_ ? real_ns - base_real_ : 0;
    if (!locked_) return base_machine_ + since;
    // Held at the end of the refresh until the next vsync, unless none comes.
    if (since < kFreeAfterNs) return base_machine_ + std::min(since, kFrameNs - 1);
    // Goes on from the held value: at exactly kFreeAfterNs the last term is 0, so time does not
    // jump.
    return base_machine_ + (kFrameNs - 1) + (since - kFreeAfterNs);
}

void DisplayTimeline::vsync(uint64_t real_ns) {
    const uint64_t now = machine_at(real_ns);
    // Rounds up to a multiple of kFrameNs: 10,000,000 becomes 14,268,123, and a time already on a
    // multiple stays.
    base_machine_ = (now + kFrameNs - 1) / kFrameNs * kFrameNs;  // the next refresh starts here
    base_real_ = real_ns;
    locked_ = true;
}

uint64_t DisplayTimeline::real_time_of(uint64_t machine_ns) const {
    if (machine_ns <= base_machine_) return base_real_;
    const uint64_t ahead = machine_ns - base_machine_;
    if (!locked_) return base_real_ + ahead;
    if (ahead < kFrameNs) return base_real_ + ahead;
    return base_real_ + kFreeAfterNs + (ahead - (kFrameNs - 1));
}

DisplayClock::DisplayClock() : start_(std::chrono::steady_clock::now()) {}

uint64_t DisplayClock::real_now() const {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now() - start_)
                                     .count());
}

uint64_t DisplayClock::now_ns() const {
    const std::lock_guard lock(mutex_);
    return timeline_.machine_at(real_now());
}

void DisplayClock::wait_until(uint64_t deadline_ns) {
    std::unique_lock lock(mutex_);
    // Checked again after each wake, as a vsync may have moved the timeline and a wait can end
    // without cause; the lock is released while asleep.
    while (timeline_.machine_at(real_now()) < deadline_ns) {
        // Sleep until the time the deadline would come with no vsync; a vsync wakes us early.
        const uint64_t when = timeline_.real_time_of(deadline_ns);
        vsynced_.wait_until(lock, start_ + std::chrono::nanoseconds(when));
    }
}

int64_t DisplayClock::calendar_seconds() const {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void DisplayClock::vsync() {
    {
        const std::lock_guard lock(mutex_);
        timeline_.vsync(real_now());
    }
    vsynced_.notify_all();
}

}  // namespace host

#include "pc/pausable_clock.h"

#include <algorithm>

namespace pc {

uint64_t PausableClock::now_locked() const {
    const uint64_t inner = inner_.now_ns();
    return std::min(inner > offset_ ? inner - offset_ : 0, hold_);
}

uint64_t PausableClock::now_ns() const {
    std::lock_guard lock(mutex_);
    return now_locked();
}

void PausableClock::wait_until(uint64_t deadline_ns) {
    std::unique_lock lock(mutex_);
    while (now_locked() < deadline_ns) {
        if (hold_ < deadline_ns) {  // paused short of it: wait for a step or resume
            changed_.wait(lock);
            continue;
        }
        // Sleep on the inner clock; a pause meanwhile holds the time where it
        // fell, and the loop then waits for the pause to end.
        const uint64_t inner_deadline = deadline_ns + offset_;
        lock.unlock();
        inner_.wait_until(inner_deadline);
        lock.lock();
    }
}

void PausableClock::pause() {
    std::lock_guard lock(mutex_);
    if (hold_ == UINT64_MAX) hold_ = now_locked();
}

void PausableClock::step_to(uint64_t machine_ns) {
    {
        std::lock_guard lock(mutex_);
        if (hold_ == UINT64_MAX) return;
        hold_ = std::max(hold_, machine_ns);
        // At once, even when the pause began before the inner clock got there.
        const uint64_t inner = inner_.now_ns();
        if (inner >= hold_ && inner - offset_ < hold_) offset_ = inner - hold_;
    }
    changed_.notify_all();
}

void PausableClock::resume() {
    {
        std::lock_guard lock(mutex_);
        if (hold_ == UINT64_MAX) return;
        // From here the machine's time goes on from where it stood.
        const uint64_t inner = inner_.now_ns();
        offset_ = inner > hold_ ? inner - hold_ : 0;
        hold_ = UINT64_MAX;
    }
    changed_.notify_all();
}

bool PausableClock::paused() const {
    std::lock_guard lock(mutex_);
    return hold_ != UINT64_MAX;
}

}  // namespace pc

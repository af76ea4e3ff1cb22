#include "pc/pausable_clock.h"

#include <algorithm>

namespace pc {

uint64_t PausableClock::now_locked() const {
    const int64_t machine = static_cast<int64_t>(inner_.now_ns()) + shift_;
    return std::min(machine > 0 ? static_cast<uint64_t>(machine) : 0, hold_);
}

void PausableClock::set_shift(uint64_t machine_ns) {
    shift_ = static_cast<int64_t>(machine_ns) - static_cast<int64_t>(inner_.now_ns());
}

uint64_t PausableClock::now_ns() const {
    std::lock_guard lock(mutex_);
    return now_locked();
}

void PausableClock::wait_until(uint64_t deadline_ns) {
    std::unique_lock lock(mutex_);
    while (now_locked() < deadline_ns) {
        if (ahead_to_ > now_locked() && hold_ == UINT64_MAX) {
            // Running ahead: the time jumps to the deadline, or stops at the
            // end of the run ahead and holds there.
            const uint64_t to = std::min(deadline_ns, ahead_to_);
            set_shift(to);
            if (to == ahead_to_) hold_ = ahead_to_;
            continue;
        }
        if (hold_ < deadline_ns) {  // paused short of it: wait for a step or resume
            if (!resume_when_) {
                changed_.wait(lock);
            } else if (changed_.wait_for(lock, std::chrono::milliseconds(50)) ==
                           std::cv_status::timeout &&
                       hold_ < deadline_ns && resume_when_()) {
                set_shift(now_locked());
                hold_ = UINT64_MAX;
                ahead_to_ = 0;
            }
            continue;
        }
        // Sleep on the inner clock; a pause meanwhile holds the time where it
        // fell, and the loop then waits for the pause to end.
        const int64_t inner_deadline = static_cast<int64_t>(deadline_ns) - shift_;
        lock.unlock();
        inner_.wait_until(inner_deadline > 0 ? static_cast<uint64_t>(inner_deadline) : 0);
        lock.lock();
    }
}

void PausableClock::pause() {
    std::lock_guard lock(mutex_);
    if (hold_ == UINT64_MAX) hold_ = now_locked();
    ahead_to_ = 0;
}

void PausableClock::step_to(uint64_t machine_ns) {
    {
        std::lock_guard lock(mutex_);
        if (hold_ == UINT64_MAX) return;
        hold_ = std::max(hold_, machine_ns);
        // At once, even when the pause began before the inner clock got there
        // (but not past the inner clock's own time).
        const uint64_t inner = inner_.now_ns();
        if (inner >= hold_ && static_cast<int64_t>(inner) + shift_ < static_cast<int64_t>(hold_))
            set_shift(hold_);
    }
    changed_.notify_all();
}

void PausableClock::resume() {
    {
        std::lock_guard lock(mutex_);
        if (hold_ == UINT64_MAX) return;
        // From here the machine's time goes on from where it stood.
        set_shift(now_locked());
        hold_ = UINT64_MAX;
        ahead_to_ = 0;
    }
    changed_.notify_all();
}

void PausableClock::run_ahead_to(uint64_t machine_ns) {
    {
        std::lock_guard lock(mutex_);
        ahead_to_ = machine_ns;
        if (hold_ == UINT64_MAX && now_locked() >= machine_ns) hold_ = now_locked();
    }
    changed_.notify_all();
}

uint64_t PausableClock::running_ahead_to() const {
    std::lock_guard lock(mutex_);
    return hold_ == UINT64_MAX && ahead_to_ > now_locked() ? ahead_to_ : 0;
}

bool PausableClock::paused() const {
    std::lock_guard lock(mutex_);
    return hold_ != UINT64_MAX;
}

}  // namespace pc

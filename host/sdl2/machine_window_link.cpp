/*
 * Hands over the newest snapshot under a mutex. Each publish replaces the last and raises the
 * serial, so a slow reader skips states instead of queueing them.
 */
#include "host/sdl2/machine_window_link.h"

namespace host {

std::shared_ptr<const pc::MachineSnapshot> MachineWindowLink::take_if_newer(uint64_t& seen) const {
    std::lock_guard lock(mutex_);
    if (serial_ == seen) return nullptr;
    seen = serial_;
    return newest_;
}

void MachineWindowLink::publish(pc::MachineSnapshot snapshot) {
    auto shared = std::make_shared<const pc::MachineSnapshot>(std::move(snapshot));
    {
        std::lock_guard lock(mutex_);
        newest_ = std::move(shared);
        ++serial_;
    }
    // Called after the lock is released, so the callback may use the link without deadlock.
    if (wake_) wake_();
}

void MachineWindowLink::hit(std::string line) {
    {
        std::lock_guard lock(mutex_);
        hit_line_ = std::move(line);
    }
    open_asked_.store(true);
    if (wake_) wake_();
}

std::string MachineWindowLink::hit_line() const {
    std::lock_guard lock(mutex_);
    return hit_line_;
}

}  // namespace host

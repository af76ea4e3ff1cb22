/*
 * Passes the machine down a stack of hosts on attach and takes it back on detach.
 */
#include "pc/forwarding_host.h"

#include "pc/machine.h"

namespace pc {

void ForwardingHost::attach(Machine& machine) {
    machine_ = &machine;
    attached(machine);
    inner_.attach(machine);
}

void ForwardingHost::detach() {
    inner_.detach();
    // machine_ is still set here, so detaching() can use machine() and machine_time().
    if (machine_ != nullptr) detaching(*machine_);
    machine_ = nullptr;
}

uint64_t ForwardingHost::machine_time() const {
    if (machine_ != nullptr) return machine_->clock().now_ns();
    return const_cast<ForwardingHost*>(this)->clock().now_ns();  // reads the clock, changes nothing
}

}  // namespace pc

#include "host/sdl2/snapshot_host.h"

#include "pc/machine.h"

namespace pc {

void SnapshotHost::attached(Machine& machine) {
    ring_.tap(machine.trace(), machine.clock());
}

void SnapshotHost::detaching(Machine& machine) {
    ring_.untap(machine.trace());
}

void SnapshotHost::present(const Frame& frame) {
    ++presented_;
    if (link_.open() && machine() != nullptr) {
        MachineSnapshot snapshot = take_snapshot(*machine(), &ring_, presented_, &previous_dac_);
        previous_dac_ = snapshot.dac;
        link_.publish(std::move(snapshot));
    } else {
        previous_dac_ = *frame.dac;
    }
    ForwardingHost::present(frame);
}

}  // namespace pc

#include "host/sdl2/snapshot_host.h"

#include "pc/input_status.h"
#include "pc/machine.h"

namespace host {

void SnapshotHost::attached(pc::Machine& machine) {
    ring_.tap(machine.trace(), machine.clock());
}

void SnapshotHost::detaching(pc::Machine& machine) {
    ring_.untap(machine.trace());
}

void SnapshotHost::present(const pc::Frame& frame) {
    ++presented_;
    history_->record(machine_time() / pc::RetraceTiming::kFrameNs, *frame.dac);
    if (link_.open() && machine() != nullptr) {
        pc::MachineSnapshot snapshot =
            pc::take_snapshot(*machine(), &ring_, presented_, &previous_dac_);
        snapshot.palette_history = history_;
        previous_dac_ = snapshot.dac;
        link_.publish(std::move(snapshot));
    } else {
        previous_dac_ = *frame.dac;
    }
    pc::ForwardingHost::present(frame);
}

void SnapshotHost::publish_now() {
    if (machine() == nullptr) return;
    pc::MachineSnapshot snapshot =
        pc::take_snapshot(*machine(), &ring_, presented_, &previous_dac_);
    snapshot.palette_history = history_;
    link_.publish(std::move(snapshot));
}

}  // namespace host

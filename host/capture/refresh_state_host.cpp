#include "host/capture/refresh_state_host.h"

#include "pc/input_status.h"
#include "pc/machine.h"

namespace host {

void RefreshStateHost::attached(pc::Machine& machine) {
    ring_.tap(machine.trace(), machine.clock());
}

void RefreshStateHost::detaching(pc::Machine& machine) {
    if (!taken_ || taken_->refresh + 1 < refresh_)
        taken_ = pc::take_snapshot(machine, &ring_, presented_, &previous_dac_);
    ring_.untap(machine.trace());
}

// A frame or the text screen shown, as the inspector takes them.
void RefreshStateHost::shown(const std::array<pc::DacColor, 256>& dac) {
    ++presented_;
    const uint64_t at = machine_time() / pc::RetraceTiming::kFrameNs;
    // Snapshots cost a copy of every buffer: only the frames that may be the last.
    if (machine() != nullptr && at <= refresh_ && at + 1 >= refresh_)
        taken_ = pc::take_snapshot(*machine(), &ring_, presented_, &previous_dac_);
    previous_dac_ = dac;
}

void RefreshStateHost::present(const pc::Frame& frame) {
    shown(*frame.dac);
    pc::ForwardingHost::present(frame);
}

void RefreshStateHost::present_text(const pc::TextFrame& frame) {
    if (machine() != nullptr) shown(machine()->dac().entries());
    pc::ForwardingHost::present_text(frame);
}

std::optional<pc::MachineSnapshot> RefreshStateHost::state() {
    if (taken_ && taken_->refresh + 1 >= refresh_) return taken_;
    if (machine() != nullptr)
        taken_ = pc::take_snapshot(*machine(), &ring_, presented_, &previous_dac_);
    return taken_;
}

}  // namespace host

// A host that keeps the machine's state at one refresh of the run, as the
// inspector would have shown it then: the machine at the last frame presented
// in that refresh or the one before it (the snapshot taken as the frame is
// presented), or, when the program showed nothing in those, as it stands when
// asked. `--goto REFRESH` on the headless machine, and the replay the window's
// step back starts, end the run at the end of that refresh and take it here.
// While a machine is attached, its trace goes through the host's ring first.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "pc/forwarding_host.h"
#include "pc/machine_snapshot.h"
#include "pc/trace_ring.h"

namespace host {

class RefreshStateHost final : public pc::ForwardingHost {
public:
    RefreshStateHost(pc::Host& inner, uint64_t refresh)
        : pc::ForwardingHost(inner), refresh_(refresh) {}

    void present(const pc::Frame& frame) override;
    void present_text(const pc::TextFrame& frame) override;
    // The state of the refresh; none when no frame came and no machine is attached.
    std::optional<pc::MachineSnapshot> state();
    uint64_t refresh() const { return refresh_; }

private:
    void attached(pc::Machine& machine) override;
    void detaching(pc::Machine& machine) override;
    void shown(const std::array<pc::DacColor, 256>& dac);

    uint64_t refresh_;
    pc::TraceRing ring_;
    uint64_t presented_ = 0;
    std::array<pc::DacColor, 256> previous_dac_{};
    std::optional<pc::MachineSnapshot> taken_;
};

}  // namespace host

// A host that shows the inspector the machine's state at every frame the
// program presents, then passes the frame on. It changes nothing the program
// sees: no frame, no time, no input. The sound passing down is measured for
// its level meter. While a machine is attached, its trace
// goes through the host's ring first (the inspector's last events).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "host/sdl2/frame_rate.h"
#include "host/sdl2/machine_window_link.h"
#include "host/sdl2/sound_level.h"
#include "pc/palette_history.h"
#include "pc/trace_ring.h"
#include "pc/forwarding_host.h"

namespace host {

class SnapshotHost final : public pc::ForwardingHost {
public:
    SnapshotHost(pc::Host& inner, MachineWindowLink& link)
        : pc::ForwardingHost(inner), link_(link) {}

    void present(const pc::Frame& frame) override;
    // In text mode, each change of the text screen is shown it too.
    bool shows_text_screen() const override { return true; }
    void present_text(const pc::TextFrame& frame) override;
    void play_samples(const int16_t* samples, size_t count) override;
    // The state now, to the inspector whether it is open or not (a watchpoint
    // hit: the window opens on it). The machine's thread.
    void publish_now();

private:
    void attached(pc::Machine& machine) override;
    void detaching(pc::Machine& machine) override;
    bool running_ahead() const;
    void publish(const std::array<pc::DacColor, 256>& dac);

    MachineWindowLink& link_;
    pc::TraceRing ring_;
    std::shared_ptr<pc::PaletteHistory> history_ = std::make_shared<pc::PaletteHistory>();
    uint64_t presented_ = 0;
    FrameRate rate_;  // of every frame, open or not, so the inspector opens on the true rate
    std::array<pc::DacColor, 256> previous_dac_{};
    LevelMeter level_;  // the samples since the frame before
};

}  // namespace host

// A host that writes the machine's state (state_dump.h) at the presented
// frames it is asked for, into FOLDER/frame-NNNNNN/, then passes each frame on.
// It keeps the palette's history for the dumps (palette-history.png).
// While a machine is attached, its trace goes through the host's ring first,
// and on to whatever sink was there. In text mode each change of the text
// screen is a presented frame too, and its dump holds text.txt and text.png.
#pragma once

#include <memory>
#include <string>

#include "host/capture/frame_list.h"
#include "pc/palette_history.h"
#include "pc/trace_ring.h"
#include "pc/forwarding_host.h"

namespace host {

class StateDumpHost final : public pc::ForwardingHost {
public:
    StateDumpHost(pc::Host& inner, FrameList frames, std::string folder);

    void present(const pc::Frame& frame) override;
    bool shows_text_screen() const override { return true; }
    void present_text(const pc::TextFrame& frame) override;

    // False with the reason when a dump could not be written.
    bool finish(std::string& why);
    // The registers shown at each refresh so far, for others' dumps too.
    const std::shared_ptr<pc::PaletteHistory>& palette_history() const { return history_; }

private:
    void attached(pc::Machine& machine) override;
    void detaching(pc::Machine& machine) override;
    // Counts a presented frame and dumps the state when it is one of the list.
    void count_and_dump();

    FrameList frames_;
    std::string folder_;
    pc::TraceRing ring_;
    std::shared_ptr<pc::PaletteHistory> history_ = std::make_shared<pc::PaletteHistory>();
    uint64_t presented_ = 0;
    std::string failure_;
};

}  // namespace host

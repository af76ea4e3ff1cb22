// Mode 13h as half-block cells, written directly: each cell shows two of the
// picture's rows, its upper half in the foreground colour ("▀") and its lower
// half in the background. Each half is the mean of the frame pixels whose
// centres it covers, through per-column and per-row tables made once per size.
// Only cells that differ from what the terminal already shows are sent, and at
// most a budget of bytes at a time, so a slow link carries what it can and is
// never handed more than it can take.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/terminal_video/terminal_picture.h"
#include "pc/host.h"

namespace host {

class HalfBlocks {
public:
    // Where the picture goes and how colours are written. A change of either
    // makes every cell unknown, to be sent again.
    void configure(const Placement& where, TerminalColours colours);
    TerminalColours colours() const { return colours_; }

    // Takes the newest frame.
    void set_frame(const std::array<uint8_t, pc::kScreenBytes>& pixels,
                   const std::array<pc::DacColor, 256>& dac, uint8_t pixel_mask);
    // Forgets what the terminal shows (it was cleared).
    void forget_shown();

    // Appends to `out` the cells that differ from the terminal's, row by row,
    // stopping once `budget` bytes are written; the cells written count as
    // shown. Returns whether every cell now matches the frame.
    bool write_changes(size_t budget, std::string& out);

private:
    uint32_t quantised(uint32_t rgb) const;

    Placement where_{};
    TerminalColours colours_ = TerminalColours::Direct;
    std::vector<uint16_t> column_from_, row_from_;  // first source pixel of each half, +1 end
    std::vector<uint32_t> wanted_;                  // per half cell: 0xRRGGBB, or a colour index
    std::vector<uint32_t> shown_;                   // what the terminal shows; kUnknown until sent
    static constexpr uint32_t kUnknown = 0xFFFFFFFFu;
};

}  // namespace host

// A run as --dump-state 'every 1' left it: one folder a presented frame, read
// back as the diff compares it (the frame's indexes, the colour registers and
// the pixel mask, and in text mode the text screen, at the refresh the frame
// was shown).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace wave_diff {

struct DumpedFrame {
    std::string folder;  // FOLDER/frame-NNNNNN
    uint64_t frame = 0;  // as the program presented it, from 1
    uint64_t refresh = 0;
};

struct DumpedState {
    std::vector<uint8_t> pixels;     // 320 × 200 indexes
    std::array<uint8_t, 768> dac{};  // 6-bit red, green, blue of each register
    uint8_t mask = 0xFF;
    // In text mode, the text screen as text.txt holds it (its rows, then their
    // attributes); empty in mode 13h.
    std::string text;
};

// The frames dumped into `folder`, in the order presented; false with the
// reason when a folder there cannot be read.
bool list_dumped_frames(const std::string& folder, std::vector<DumpedFrame>& frames,
                        std::string& why);

// One frame's state; false with the reason (a missing or damaged file).
bool read_dumped_state(const DumpedFrame& frame, DumpedState& state, std::string& why);

}  // namespace wave_diff

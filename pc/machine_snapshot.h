// The machine's state at one moment, copied out so that another thread (the
// inspector's window) or a file (state_dump.h) can show it while the program
// goes on: the colour registers, the video frame and every heap block, the
// last trace lines, the time, the keyboard and the mouse, the FM card and the speaker.
#pragma once

#include <array>
#include <bitset>
#include <memory>
#include <cstdint>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "pc/host.h"
#include "pc/sound_snapshot.h"
#include "pc/palette_history.h"
#include "pc/sound_state.h"

namespace pc {

class Machine;
struct BlameView;
class TraceRing;

struct HeapBlockView {
    uint16_t segment = 0;
    uint32_t bytes = 0;           // requested size; 0 = free
    std::string name;             // as the engine named it; empty when unnamed
    std::vector<uint8_t> pixels;  // its first 64000 bytes when screen-sized, else empty
    std::string label() const;    // the name, else "block SSSS"
};

struct MachineSnapshot {
    uint64_t time_ns = 0;
    uint64_t refresh = 0;  // of the adapter, 70.086 a second
    uint64_t frames_presented = 0;
    std::optional<double> frames_per_second;  // filled in by whoever counts the frames
    VideoMode mode = VideoMode::Text;
    std::array<DacColor, 256> dac{};
    uint8_t pixel_mask = 0xFF;
    std::bitset<256> changed;         // registers changed since the previous snapshot
    std::vector<uint8_t> screen;      // the video frame, A000:0000, 64000 bytes
    std::vector<uint8_t> text_cells;  // the text screen, B800:0000: 80 × 25 characters, attributes
    std::vector<uint8_t> text_pixels;   // in text mode, the 720 × 400 picture of it; else empty
    std::vector<uint8_t> text_reduced;  // and that at 320 × 200 (text_reduction.h)
    std::vector<HeapBlockView> heap;    // every heap segment, in order
    std::string trace;                  // the last trace lines, with their refresh
    uint8_t keyboard_port = 0;          // what a read of port 60h would show
    size_t keys_buffered = 0;           // keystrokes waiting in the BIOS buffer
    int16_t mouse_x = 0, mouse_y = 0;
    SoundState sound;          // the FM card and the speaker, as dumps write them
    SoundSnapshot sound_view;  // what the inspector shows of it: not filled by take_snapshot
    std::shared_ptr<const BlameView> blame;  // who wrote it, in a blame run; else null
    // The registers shown at each refresh of the last minutes, where the one
    // who took the snapshot keeps them (up to `refresh`); else null.
    std::shared_ptr<const PaletteHistory> palette_history;
};

// Copies the installed machine's state. `previous_dac` (may be null) is what
// the registers held at the snapshot before, for `changed`.
MachineSnapshot take_snapshot(Machine& machine, const TraceRing* ring, uint64_t frames_presented,
                              const std::array<DacColor, 256>* previous_dac);

}  // namespace pc

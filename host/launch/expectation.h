// What a key script expects of the run at a moment of machine time, and the
// test of it against what the screen showed then:
//
//   expect frame HEX        the frame's SHA-256 (host/capture/frame_digest.h)
//   expect pixel X Y = C    the pixel at (X, Y) holds palette index C
//   expect colour I = R G B colour register I holds R G B (6 bits each)
//   expect port HHH written the program wrote the port (hex) after the previous
//                           check of that port (or the start) and by this time
//   expect text ROW "TEXT"  row ROW (0..24) of the text screen starts with TEXT:
//                           the row as UTF-8 through code page 437, its blanks
//                           at the end left off (so "" holds for any row, and a
//                           row that is TEXT and blanks ends the quote exactly).
//                           In the quote \" is a quote and \\ a backslash.
//
// The screen at a moment is the last frame presented at or before it; for
// `expect text`, the text screen, while the machine was in text mode then.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/capture/frame_digest.h"
#include "pc/host.h"

namespace host {

struct Expectation {
    enum class Kind : uint8_t { Frame, Pixel, Colour, Port, Text };
    Kind kind = Kind::Frame;
    FrameDigest digest{};          // Frame
    int16_t x = 0, y = 0;          // Pixel
    uint8_t index = 0;             // Pixel: the index; Colour: the register
    pc::DacColor colour{0, 0, 0};  // Colour
    uint16_t port = 0;             // Port
    std::string text_start;        // Text: what the row starts with (its row in `y`)
    int line = 0;                  // of the script, for messages

    // The statement as a script writes it.
    std::string text() const;
    // Empty when met, else what was seen instead ("frame 3a7b..."). `frame`
    // is null before any frame was presented; `text_cells` (80 × 25
    // character and attribute pairs) is the text screen presented last, null
    // when a frame of mode 13h was presented after it, or none was.
    std::string seen(const pc::FrameCopy* frame, bool port_written,
                     const uint8_t* text_cells = nullptr) const;
    // Whether pixel `i` of `frame` is one the expectation is about and is
    // not as expected (for the picture of what differs); for a frame,
    // against `good`, the last frame that met its expectation (null: none).
    bool differs_at(const pc::FrameCopy& frame, size_t i, const pc::FrameCopy* good) const;
};

// The words after `expect`; false with the index of the word at fault and why.
bool parse_expectation(const std::vector<std::string_view>& words, Expectation& out,
                       size_t& bad_word, std::string& why);

}  // namespace host

// What a key script expects of the run at a moment of machine time, and the
// test of it against what the screen showed then:
//
//   expect frame HEX        the frame's SHA-256 (host/capture/frame_digest.h)
//   expect pixel X Y = C    the pixel at (X, Y) holds palette index C
//   expect colour I = R G B colour register I holds R G B (6 bits each)
//   expect port HHH written the program wrote the port (hex) after the previous
//                           check of that port (or the start) and by this time
//
// The screen at a moment is the last frame presented at or before it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/capture/frame_digest.h"
#include "pc/host.h"

namespace host {

struct Expectation {
    enum class Kind : uint8_t { Frame, Pixel, Colour, Port };
    Kind kind = Kind::Frame;
    FrameDigest digest{};          // Frame
    int16_t x = 0, y = 0;          // Pixel
    uint8_t index = 0;             // Pixel: the index; Colour: the register
    pc::DacColor colour{0, 0, 0};  // Colour
    uint16_t port = 0;             // Port
    int line = 0;                  // of the script, for messages

    // The statement as a script writes it.
    std::string text() const;
    // Empty when met, else what was seen instead ("frame 3a7b..."). `frame`
    // is null before any frame was presented.
    std::string seen(const pc::FrameCopy* frame, bool port_written) const;
    // Whether pixel `i` of `frame` is one the expectation is about and is
    // not as expected (for the picture of what differs); for a frame,
    // against `good`, the last frame that met its expectation (null: none).
    bool differs_at(const pc::FrameCopy& frame, size_t i, const pc::FrameCopy* good) const;
};

// The words after `expect`; false with the index of the word at fault and why.
bool parse_expectation(const std::vector<std::string_view>& words, Expectation& out,
                       size_t& bad_word, std::string& why);

}  // namespace host

// The machine's own character shapes, in code page 437 order: the printable
// ASCII characters drawn 8 × 8, and the shades, blocks and line-drawing
// characters (B0h-DFh) built at whatever height a cell has, so that lines meet
// from one cell to the next. Other codes are blank.
//
// The graphics-mode text of the video BIOS draws the 8 × 8 cells; the text
// screen's renderer uses the 16-line cells when no console font is at hand.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace pc {

// Rows top to bottom, bit 7 the leftmost pixel.
using Glyph8x8 = std::array<uint8_t, 8>;

const std::array<Glyph8x8, 256>& font8x8();

// The 256 characters `height` rows high (8 or more), 8 pixels wide: the 8 × 8
// shapes with each row repeated to fill the height, the line and block
// characters drawn at that height. Row r of character c is [c * height + r].
std::vector<uint8_t> font8_rows(int height);

}  // namespace pc

// The 80 × 25 text screen as the adapter shows it: 720 × 400 pixels, each a
// colour index 0..15 (the power-on palette's first sixteen entries are the
// text colours, video_bios.h).
//
// Cells are 9 × 16: the font's 8 columns and a ninth, which repeats the eighth
// for the line-drawing characters C0h-DFh (so horizontal lines join) and is
// background for the rest. Attribute bit 7 is a bright background, not blink:
// the picture is the same at every instant, and the same on every run. The
// cursor, when shown, fills the lines of its shape (start to end, of 16) of
// its cell in the cell's foreground colour.
#pragma once

#include <array>
#include <cstdint>

#include "pc/text_font.h"

namespace pc {

struct TextCursor {
    bool shown = true;
    int row = 0, column = 0;
    uint8_t start = 14, end = 15;  // lines of the cell
};

inline constexpr int kTextScreenWidth = 720, kTextScreenHeight = 400;
using TextScreenPixels = std::array<uint8_t, kTextScreenWidth * kTextScreenHeight>;

// `cells`: 80 × 25 character and attribute byte pairs, row-major.
void render_text_screen(const uint8_t* cells, const TextFont& font, const TextCursor& cursor,
                        TextScreenPixels& out);

}  // namespace pc

// The gallery's own small bitmap font: 5 × 7 letters (lower case without
// descenders, kept inside the 7 rows), digits and a few signs,
// drawn with plain writes into a screen buffer.
#pragma once

#include <cstdint>

#include "gfx/types.h"

namespace gallery {

inline constexpr int16_t kGlyphW = 5, kGlyphH = 7, kAdvance = 6;

// Draws text (unknown signs as blanks) with its
// top-left corner at x, y; pixels outside the screen are left out. Returns the
// column just past the text.
int16_t draw_text(gfx::far_ptr<uint8_t> screen, int16_t x, int16_t y, const char* text,
                  uint8_t colour);
// The width in pixels draw_text gives text.
int16_t text_width(const char* text);

}  // namespace gallery

// Text drawn with the machine's own 8 × 8 shapes (pc/font8x8.h) into 32-bit
// pixels: what the inspector writes with when no font can be found or opened,
// so its numbers are always there to read. Pure: tested without a display.
#pragma once

#include <cstdint>
#include <string_view>

namespace host {

struct PixelTarget {
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    int pitch = 0;  // in pixels
};

inline constexpr int kBitmapGlyphWidth = 8, kBitmapLineSkip = 12;

// `line` (bytes taken as code page 437) from (x, y), set pixels `colour`, the
// cells' other pixels `background`; whatever falls outside the target is left
// out. The width drawn, in pixels (up to the target's right edge).
int draw_bitmap_text(const PixelTarget& target, int x, int y, std::string_view line,
                     uint32_t colour, uint32_t background);

}  // namespace host

/*
 * Writes a line of bytes as fixed 8 by 12 pixel cells, left to right, clipping pixel by pixel so
 * that a start outside the target is allowed.
 */
#include "host/sdl2/bitmap_text.h"

#include <cstddef>

#include "pc/font8x8.h"

namespace host {

int draw_bitmap_text(const PixelTarget& target, int x, int y, std::string_view line,
                     uint32_t colour, uint32_t background) {
    const auto& glyphs = pc::font8x8();
    // The glyph sits in the middle of its line, as a font's would.
    const int top = y + (kBitmapLineSkip - 8) / 2;
    int left = x;
    for (size_t i = 0; i < line.size() && left < target.width; ++i, left += kBitmapGlyphWidth) {
        // The cast keeps bytes from 128 up from becoming negative indexes where char is signed.
        const pc::Glyph8x8& glyph = glyphs[static_cast<uint8_t>(line[i])];
        // Rows run from -2 to 9: the glyph fills 0 to 7, the two above and two below are plain
        // background.
        for (int row = -(top - y); row < kBitmapLineSkip - (top - y); ++row) {
            const int py = top + row;
            if (py < 0 || py >= target.height) continue;
            uint32_t* out = target.pixels + std::ptrdiff_t(py) * target.pitch;
            const uint8_t bits = row >= 0 && row < 8 ? glyph[size_t(row)] : 0;
            for (int column = 0; column < kBitmapGlyphWidth; ++column) {
                const int px = left + column;
                if (px < 0 || px >= target.width) continue;
                out[px] = (bits & (0x80u >> column)) ? colour : background;
            }
        }
    }
    return left - x;
}

}  // namespace host

/*
 * Shrinks a text screen by choosing one existing colour index for each block of source pixels.
 * Indexes cannot be averaged like colours, so each block counts its distinct ones and takes the
 * rarest that is not the cell's background.
 */
#include "pc/text_reduction.h"

#include <array>

#include "pc/text_screen.h"

namespace pc {

void reduce_text_screen(const uint8_t* text, uint8_t* out) {
    constexpr int kWide = kTextScreenWidth, kHigh = kTextScreenHeight;
    constexpr int kCellWidth = 9, kCellHeight = 16;
    for (int y = 0; y < kScreenHeight; ++y) {
        const int top = y * kHigh / kScreenHeight, bottom = (y + 1) * kHigh / kScreenHeight;
        for (int x = 0; x < kScreenWidth; ++x) {
            const int left = x * kWide / kScreenWidth;
            // Both edges use the same rounding, so blocks meet without gaps or overlap. For x = 0
            // to 3 the columns are 0-1, 2-3, 4-5 and 6-8: four blocks fill one 9-pixel cell
            // exactly, and none straddles two cells.
            const int right = (x + 1) * kWide / kScreenWidth;
            // At most 6 pixels: their colours and how often each comes.
            std::array<uint8_t, 6> colour{};
            std::array<uint8_t, 6> count{};
            int kinds = 0;
            for (int row = top; row < bottom; ++row)
                for (int column = left; column < right; ++column) {
                    const uint8_t c = text[size_t(row) * kWide + size_t(column)];
                    int k = 0;
                    while (k < kinds && colour[size_t(k)] != c) ++k;
                    if (k == kinds) colour[size_t(kinds++)] = c;
                    ++count[size_t(k)];
                }
            // The cell's top-left pixel is its background in nearly every
            // character (the font's first row is blank): any other colour wins.
            const int cell_left = left / kCellWidth * kCellWidth;
            const int cell_top = top / kCellHeight * kCellHeight;
            const uint8_t background = text[size_t(cell_top) * kWide + size_t(cell_left)];
            int chosen = -1;
            // With background 0 and a block of three 0s, two 7s and one 15, the result is 15. The
            // strict comparison keeps the earlier colour on a tie.
            for (int k = 0; k < kinds; ++k)
                if (colour[size_t(k)] != background &&
                    (chosen < 0 || count[size_t(k)] < count[size_t(chosen)]))
                    chosen = k;
            out[size_t(y) * kScreenWidth + size_t(x)] =
                chosen < 0 ? background : colour[size_t(chosen)];
        }
    }
}

}  // namespace pc

#include "gfx/effects/transitions.h"

#include <utility>

#include "gfx/util/random.h"
#include "gfx/video/video.h"

namespace gfx {

namespace {

constexpr int16_t kColumns = kScreenWidth;
constexpr int16_t kRows = kScreenHeight;

// One pixel of an outline; unclipped corners wrap inside the segment, and
// whatever falls past the buffer's 64000 bytes is left out.
void outline_pixel(int32_t x, int32_t y, int8_t colore) {
    const auto offset =
        static_cast<uint16_t>(static_cast<uint32_t>(y) * 320u + static_cast<uint32_t>(x));
    if (offset < kScreenBytes)
        putpixel(static_cast<uint16_t>(x), static_cast<uint16_t>(y), colore, virtualscreen);
}

}  // namespace

void rettangolo(int16_t xstart, int16_t ystart, int16_t xend, int16_t yend, int8_t colore) {
    if (yend < ystart || xend < xstart) {
        std::swap(xstart, xend);
        std::swap(ystart, yend);
    }
    // Counters wider than the corners, so an end of 32767 still ends the loop.
    for (int32_t y = ystart; y <= yend; ++y) {
        outline_pixel(xstart, y, colore);
        outline_pixel(xend, y, colore);
    }
    for (int32_t x = xstart; x <= xend; ++x) {
        outline_pixel(x, ystart, colore);
        outline_pixel(x, yend, colore);
    }
    wait_retrace();
    copyscr(physicalscreen, virtualscreen);
}

void effect1(int8_t colore, int16_t time) {
    // The last outline covers rows 99 and 100 between columns 99 and 220.
    for (int16_t i = 0; i < 100; ++i) {
        rettangolo(i, i, static_cast<int16_t>(319 - i), static_cast<int16_t>(199 - i), colore);
        dos::delay(static_cast<uint16_t>(time));
    }
}

void effect2(int8_t colore) {
    enum { kNextRow, kDone };
    int16_t colonne[kColumns][2];
    int16_t count = 0;
    randomize();
    for (auto& column : colonne) column[kNextRow] = 0;
    for (auto& column : colonne) column[kDone] = 0;

    // A column counts as done only when chosen again after its last row.
    while (count < kColumns) {
        const int16_t r = random(kColumns);
        int16_t* column = colonne[r];
        if (column[kNextRow] != kRows) {
            putpixel(static_cast<uint16_t>(r), static_cast<uint16_t>(column[kNextRow]), colore,
                     physicalscreen);
            ++column[kNextRow];
        } else if (column[kDone] == 0) {
            ++count;
            column[kDone] = 1;
        }
    }
}

void pixelizza(int8_t color) {
    randomize();
    int32_t numnonneri = 0;
    for (int16_t x = 0; x < kColumns; ++x) {
        for (int16_t y = 0; y < kRows; ++y) {
            if (read_pixel(x, y) != 0) ++numnonneri;
        }
    }
    int32_t num = numnonneri;
    while (num != 0) {
        // Column first, then row: the order fixes which pixels a seed reaches.
        const int16_t x = random(kColumns);
        const int16_t y = random(kRows);
        const int8_t col = read_pixel(x, y);
        if (col != 0) {
            --num;
            putpixel(static_cast<uint16_t>(x), static_cast<uint16_t>(y), color, physicalscreen);
        }
    }
}

}  // namespace gfx

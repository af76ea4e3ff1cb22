#include "gfx/copy/copy.h"

namespace gfx {

namespace {

enum class Walk { Plain, Transparent, Mirrored };

// limit is the destination column plus one, row the destination row: the
// writable area is columns 0..318 and rows 1..199.
bool writable(int16_t limit, int16_t row) {
    return limit > 0 && limit < 320 && row > 0 && row < 200;
}

// The one walk of the three copies: row by row from the top, one increment a
// pixel and one addition a row, every position wrapping in its segment.
//
// The source is read without a test. That can never leave guest memory: a far
// pointer's offset wraps within its segment, and every heap block (like the
// video frame) owns its whole 64 KiB segment, so a stray offset reads another
// byte of the same segment.
void copy_block(Walk walk, far_ptr<int8_t> destscreen, far_ptr<int8_t> srcscreen, int16_t w,
                int16_t h, int16_t x, int16_t y, int16_t xdest, int16_t ydest, int8_t coltrasp) {
    width = static_cast<uint16_t>(w);
    height = static_cast<uint16_t>(h);
    const bool mirrored = walk == Walk::Mirrored;

    int16_t limitix = xdest;
    int16_t limitiy = ydest;
    // The mirrored walk's column plus one, counting down from xdest + w.
    const auto mirrored_start = static_cast<int16_t>(xdest + width + 2);
    int16_t limitfx = mirrored_start;
    uint16_t pw = 0;

    const auto ys = static_cast<uint16_t>(y);
    far_ptr<int8_t> src =
        srcscreen + static_cast<uint16_t>((ys << 8) + (ys << 6) + static_cast<uint16_t>(x));
    far_ptr<int8_t> dst =
        destscreen + static_cast<uint16_t>(int32_t{ydest} * 320 + xdest + (mirrored ? width : 0));
    const auto src_row_step = static_cast<uint16_t>(320 - width);
    // The mirrored row ends at its left edge: width + 320 brings it back to the
    // right edge of the next row.
    const auto dst_row_step = mirrored ? static_cast<uint16_t>(width + 320) : src_row_step;

    const auto steps = static_cast<uint16_t>(uint32_t{width} * height);
    for (uint16_t offset = 0; offset < steps;) {
        ++offset;
        if (pw == width) {
            pw = 0;
            limitix = xdest;
            limitfx = mirrored_start;
            src += src_row_step;
            dst += dst_row_step;
            limitiy = static_cast<int16_t>(limitiy + 1);
        }
        limitix = static_cast<int16_t>(limitix + 1);
        limitfx = static_cast<int16_t>(limitfx - 1);
        ++pw;

        const int8_t pixel = *src;
        if (writable(mirrored ? limitfx : limitix, limitiy) &&
            (walk == Walk::Plain || pixel != coltrasp)) {
            *dst = pixel;
        }
        ++src;
        if (mirrored) {
            --dst;
        } else {
            ++dst;
        }
    }
}

}  // namespace

void copyimm(far_ptr<int8_t> destscreen, far_ptr<int8_t> srcscreen, int16_t w, int16_t h, int16_t x,
             int16_t y, int16_t xdest, int16_t ydest) {
    copy_block(Walk::Plain, destscreen, srcscreen, w, h, x, y, xdest, ydest, 0);
}

void copyimmtrasp(far_ptr<int8_t> destscreen, far_ptr<int8_t> srcscreen, int16_t w, int16_t h,
                  int16_t x, int16_t y, int16_t xdest, int16_t ydest, int8_t coltrasp) {
    copy_block(Walk::Transparent, destscreen, srcscreen, w, h, x, y, xdest, ydest, coltrasp);
}

void copyimmtraspflip(far_ptr<int8_t> destscreen, far_ptr<int8_t> srcscreen, int16_t w, int16_t h,
                      int16_t x, int16_t y, int16_t xdest, int16_t ydest, int8_t coltrasp) {
    copy_block(Walk::Mirrored, destscreen, srcscreen, w, h, x, y, xdest, ydest, coltrasp);
}

}  // namespace gfx

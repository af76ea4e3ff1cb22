/*
 * Single-pixel access by column and row or by ready offset; writes go to the caller's buffer.
 */
#include "gfx/video/video.h"

namespace gfx {

namespace {
// The cast keeps the low 16 bits: (0, 205) gives 65600, which becomes 64.
uint16_t offset_of(uint16_t x, uint16_t y) {
    return static_cast<uint16_t>(y * 320u + x);
}
}  // namespace

void putpixel(uint16_t x, uint16_t y, int8_t color, far_ptr<int8_t> vscr) {
    vscr[offset_of(x, y)] = color;
}

void putoffpixel(uint16_t offs, int8_t color, far_ptr<int8_t> vscr) {
    vscr[offs] = color;
}

// A negative x wraps: (-1, 1) gives 65855, cut to 319.
int8_t read_pixel(int16_t x, int16_t y) {
    return readoff_pixel(offset_of(static_cast<uint16_t>(x), static_cast<uint16_t>(y)));
}

int8_t readoff_pixel(uint16_t offset) {
    const far_ptr<int8_t> frame = dos::video_frame();
    return frame[offset];
}

}  // namespace gfx

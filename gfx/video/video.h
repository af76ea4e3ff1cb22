// Display modes, screen buffers and single pixels.
//
// A screen buffer is 320 × 200 bytes, one palette index per pixel, row-major:
// pixel (x, y) is the byte at offset y × 320 + x. Buffers are reached through
// far pointers whose 16-bit offsets wrap, and every buffer lies in one segment.
// Row offsets are formed with the constant 320, not with X_SIZE. The pixel,
// clear and copy routines test nothing: callers keep offsets below 64000.
#pragma once

#include "gfx/types.h"

namespace gfx {

// The video frame, A000:0000, once create_screen() has run.
inline far_ptr<uint8_t> physicalscreen;
// The main off-screen buffer: 64000 bytes from the far heap, not cleared, and
// the fire's two seed rows past them (64640 bytes in all).
inline far_ptr<uint8_t> virtualscreen;
// A second off-screen buffer for the caller's own use.
inline far_ptr<int8_t> tempscreen;

inline int16_t X_SIZE = 320;
inline int16_t Y_SIZE = 200;
// Pixels per screen, set once before main() from Y_SIZE (unsigned 16-bit).
inline uint16_t SCREEN_SIZE = static_cast<uint16_t>(320 * Y_SIZE);

// Mode 13h (320 × 200, 256 colours) and mode 03h (80 × 25 text) through the BIOS.
void set_vga_mode();
void set_text_mode();

// Sets physicalscreen; with numscreen 1 allocates virtualscreen, with 2 also
// tempscreen. 0 done, 1 an allocation failed: its pointer is then null and
// earlier blocks stay allocated.
int16_t create_screen(int16_t numscreen);

void clrscreen(far_ptr<int8_t> screen);
void putpixel(uint16_t x, uint16_t y, int8_t color, far_ptr<int8_t> vscr);
void putoffpixel(uint16_t offs, int8_t color, far_ptr<int8_t> vscr);
// Both read the video frame at A000h, whatever buffer the caller draws into.
int8_t read_pixel(int16_t x, int16_t y);
int8_t readoff_pixel(uint16_t offset);
// Destination first.
void copyscr(far_ptr<int8_t> destscreen, far_ptr<int8_t> srcscreen);
// Returns at the end of a vertical retrace: waits for the bit to set, then to clear.
void wait_retrace();

}  // namespace gfx

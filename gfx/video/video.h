/// \defgroup video Video: modes, screen buffers and pixels
///
/// Display modes, screen buffers and single pixels.
///
/// A screen buffer is 320 × 200 bytes, one palette index per pixel, row-major:
/// pixel (x, y) is the byte at offset y × 320 + x. Buffers are reached through
/// far pointers whose 16-bit offsets wrap, and every buffer lies in one segment.
/// Row offsets are formed with the constant 320, not with X_SIZE. The pixel,
/// clear and copy routines test nothing: callers keep offsets below 64000.
///
/// The picture drawn with putpixel, five rows a refresh; its mirror image, built with read_pixel in
/// virtualscreen, shown with copyscr.
/// \image html pixels.gif width=640px height=480px
///
/// Recorded by `examples/effects/pixels.cpp`:
/// \include effects/pixels.cpp
#pragma once

#include "gfx/types.h"

namespace gfx {
/// \addtogroup video
/// @{

/// The video frame, A000:0000, once create_screen() has run (null before).
/// A byte written there shows at once: there is no page flipping.
inline far_ptr<uint8_t> physicalscreen;
/// The main off-screen buffer: 64000 bytes from the far heap, not cleared, and
/// the fire's two seed rows past them (64640 bytes in all). Null until
/// create_screen(1) or create_screen(2) has run.
inline far_ptr<uint8_t> virtualscreen;
/// A second off-screen buffer for the caller's own use, from create_screen(2);
/// no engine routine reads it.
inline far_ptr<int8_t> tempscreen;

/// The screen's width, 320; read by the fire routines (\ref fire) only.
inline int16_t X_SIZE = 320;
/// The screen's height, 200; read only to set SCREEN_SIZE before main() runs.
inline int16_t Y_SIZE = 200;
/// Pixels per screen, set once before main() from Y_SIZE (unsigned 16-bit).
inline uint16_t SCREEN_SIZE = static_cast<uint16_t>(320 * Y_SIZE);

/// Switches the display to mode 13h (320 × 200, 256 colours, the frame at
/// A000:0000) through the BIOS video service, interrupt 10h. Nothing is read
/// back, and the engine keeps no record of the mode.
void set_vga_mode();
/// Switches the display back to mode 03h (80 × 25 colour text) through the
/// BIOS, as a program does before it ends.
void set_text_mode();

/// Sets physicalscreen to the video frame, on every call. With numscreen 1
/// allocates virtualscreen, with 2 virtualscreen and then tempscreen, from the
/// far heap; any other value (0, negative, 3 or more) allocates nothing.
/// \return 0 done; 1 an allocation failed: that pointer is then null, the
/// second buffer is not attempted after the first failed, and blocks already
/// taken stay allocated. Nothing is printed. A later call allocates fresh
/// blocks; the earlier ones are never released.
int16_t create_screen(int16_t numscreen);

/// Writes 0 into the 64000 bytes from screen, in ascending order, 32 bits at a
/// time. Tests nothing: screen must be a buffer of 64000 bytes.
void clrscreen(far_ptr<int8_t> screen);
/// Sets the pixel in column x, row y of vscr to color: the byte at offset
/// 320 × y + x, computed in unsigned 16 bits. No clipping and no test: x = 320
/// in row 0 is column 0 of row 1, and an offset of 64000 or more lands in the
/// buffer's segment past its pixels.
void putpixel(uint16_t x, uint16_t y, int8_t color, far_ptr<int8_t> vscr);
/// Sets the byte at offset offs of vscr to color: putoffpixel(321, c, b) is
/// column 1 of row 1.
void putoffpixel(uint16_t offs, int8_t color, far_ptr<int8_t> vscr);
/// Reads the pixel in column x, row y (offset 320 × y + x, unsigned 16-bit) of
/// the video frame at A000h, whatever physicalscreen holds and whatever buffer
/// the caller draws into: a pixel put into virtualscreen reads back only once
/// the buffer has been copied to the frame.
int8_t read_pixel(int16_t x, int16_t y);
/// Reads the byte at offset of the video frame at A000h.
int8_t readoff_pixel(uint16_t offset);
/// Copies the 64000 bytes of srcscreen onto destscreen, destination first, in
/// ascending order, 32 bits at a time. The buffers must not overlap.
/// copyscr(physicalscreen, virtualscreen) shows the off-screen buffer.
void copyscr(far_ptr<int8_t> destscreen, far_ptr<int8_t> srcscreen);
/// Returns at the end of a vertical retrace, as the adapter begins the next
/// frame: polls bit 3 of the input status port 3DAh until it is set, then
/// until it is clear. Called during a retrace, it returns when that one ends.
/// No timeout. On this machine refreshes come 70.086 times a second, and the
/// wait is one of the points where time passes and the frame is shown.
void wait_retrace();

/// @}

}  // namespace gfx

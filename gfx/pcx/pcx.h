/// \defgroup pcx PCX pictures
///
/// PCX pictures with 8 bits per pixel and a 256-colour palette at the end.
///
/// Every loader cuts a file the same way:
///
/// | bytes | what they hold |
/// |---|---|
/// | 0 .. 127 | the header |
/// | 128 .. filesize − 769 | the run-length body (its last byte, the palette marker 12, |
/// | | decodes as one pixel like any other) |
/// | filesize − 768 .. end | the trailing palette: 256 × (red, green, blue), 8 bits each |
///
/// The body is one stream of pixels from offset 0 of the destination: 320 of
/// them make a screen row, whatever the header says.
///
/// Run-length rule: a byte 0..191 is one pixel of that colour; a byte 192..255 is
/// a count (byte − 192, 0..63) and the byte after it the colour of the run.
///
/// A palette buffer (768 bytes, 8-bit channels) belongs to the caller and is
/// passed by host pointer.
///
/// The wave demo's classifi.pcx loaded with pcx() and shown with copyscr.
/// \image html pcx.gif width=640px height=480px
///
/// Recorded by `examples/effects/pcx.cpp`:
/// \include effects/pcx.cpp
#pragma once

#include "gfx/types.h"

namespace gfx {
/// \addtogroup pcx
/// @{

/// Loads the 256 colour registers, 0 upwards, from a palette buffer of 768
/// bytes, each 8-bit channel ÷ 4, with the port sequence of set_palette().
void set_pal(const uint8_t* pal_buf);
/// Decodes the run-length body [image_buf, finebuff) into virtualscreen from
/// offset 0. It never writes past the 64000-byte buffer: pixels from offset
/// 64000 on (the palette marker of a full picture among them) are dropped, and
/// a count byte that ends the body yields no pixel.
void write_imm(far_ptr<int8_t> image_buf, far_ptr<int8_t> finebuff);
/// Loads a full-screen picture: palette into the registers, body into virtualscreen.
/// 1 loaded; 0 no memory for the body ("Error 1:..."); 2 the file cannot be opened.
int16_t pcx(const char* nomefile);

/// As write_imm, leaving the pixels of colour col_trasp unwritten (the offset
/// still advances past them).
void write_immtrasp(far_ptr<int8_t> image_buf, far_ptr<int8_t> finebuff, uint8_t col_trasp);
/// As pcx, drawing the picture over virtualscreen without its col_trasp pixels,
/// then showing the whole of virtualscreen on the video frame after a retrace.
int16_t pcxtrasp(const char* nomefile, uint8_t col_trasp);
/// Draws a picture of the header's size as a rectangle at column x, row y of
/// destscreen (row stride 320), taking the body a byte at a time; with pal 1
/// loads its palette first. Leaves height one less than the picture's. The pad
/// bytes that end each row of an odd-width file (bytesperline past the width)
/// are passed over. 1 drawn; 2 the file cannot be opened (after read_header's
/// message).
int16_t spritebuffer(const char* nomefile, int16_t x, int16_t y, int16_t pal,
                     far_ptr<int8_t> destscreen);

/// @}

}  // namespace gfx

/// \defgroup copy Rectangular copies
///
/// Rectangular copies between screen buffers, clipped to the destination.
///
/// A block of w × h pixels at column x, row y of the source lands with its
/// left edge at column xdest, row ydest of the destination (the mirrored copy
/// one column further right: it fills xdest + w down to xdest + 1). Only
/// columns 0..318 and rows 1..199 of the destination are ever written; other
/// pixels are passed over one by one. Rows are 320 bytes in both buffers and
/// every position wraps modulo 65536 in its segment.
///
/// The source is not clipped: the caller keeps the block's source offsets
/// inside the source buffer.
///
/// Each copy leaves the block's size in width and height.
///
/// From the top: copyimm (the box and all), copyimmtrasp (without colour 0), copyimmtraspflip
/// (mirrored); clipped at the edges.
/// \image html copies.gif width=640px height=480px
///
/// Recorded by `examples/effects/copies.cpp`:
/// \include effects/copies.cpp
#pragma once

#include "gfx/pcx/pcx_header.h"
#include "gfx/types.h"

namespace gfx {
/// \addtogroup copy
/// @{

/// Copies the block of w × h pixels at column x, row y of srcscreen to column
/// xdest, row ydest of destscreen, clipped to columns 0..318 and rows 1..199 of
/// the destination; leaves width = w and height = h.
void copyimm(far_ptr<int8_t> destscreen, far_ptr<int8_t> srcscreen, int16_t w, int16_t h, int16_t x,
             int16_t y, int16_t xdest, int16_t ydest);
/// Leaves out the source bytes equal to coltrasp.
void copyimmtrasp(far_ptr<int8_t> destscreen, far_ptr<int8_t> srcscreen, int16_t w, int16_t h,
                  int16_t x, int16_t y, int16_t xdest, int16_t ydest, int8_t coltrasp);
/// As copyimmtrasp with every row mirrored left to right.
void copyimmtraspflip(far_ptr<int8_t> destscreen, far_ptr<int8_t> srcscreen, int16_t w, int16_t h,
                      int16_t x, int16_t y, int16_t xdest, int16_t ydest, int8_t coltrasp);

/// @}

}  // namespace gfx

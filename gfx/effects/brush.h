/// \defgroup brush Circular brush
///
/// The circular brush: the off-screen picture spreads onto the video frame in
/// 8 × 10 blocks laid along circles of growing radius about the screen centre.
///
/// A block at position (x, y), its top-left pixel, covers the bytes at offset
/// (320 × (y + r) + x + q) modulo 65536 for block rows r 0..9 and columns q
/// 0..7: a block reaching past column 319 continues on the next row. Offsets
/// 64000..65535 lie past the end of both 64000-byte buffers; carica reads 0 for
/// them and copia skips them, so neither buffer's slack is read or written.
///
/// The blocks of brush() moved with carica and copia, a retrace every four radii; then brush()
/// itself, all at once.
/// \image html brush.gif width=640px height=480px
///
/// Recorded by `examples/effects/brush.cpp`:
/// \include effects/brush.cpp
#pragma once

#include "gfx/types.h"

namespace gfx {
/// \addtogroup brush
/// @{

/// The last block loaded: paint[r][q], each byte widened without sign (0..255).
inline int16_t paint[10][8];

/// Loads the block at (x, y) of virtualscreen into paint.
void carica(int16_t x, int16_t y);
/// Writes paint to the block at (x, y) of physicalscreen, low 8 bits of each.
void copia(int16_t x, int16_t y);

/// Where a block of the brush lies: its top-left pixel.
struct brush_position {
    int16_t x;  ///< column
    int16_t y;  ///< row
};
/// The block of radius raggio and angle i (whole radians, not degrees) that
/// brush moves, centred on column 160, row 100.
brush_position brush_block(int16_t raggio, int16_t i);

/// The whole transition, radius 1 to 179 and 360 angles each, as fast as the
/// blocks move: no retrace wait, no pause. Leaves the video frame equal to
/// virtualscreen. Always returns 1.
int16_t brush();

/// @}

}  // namespace gfx

/// \defgroup rotation Rotation and zoom
///
/// Rotation and zoom of a whole screen buffer about the screen centre.
///
/// Fixed point with 10 fractional bits: 1024 is 1.0. InitTables does the
/// trigonometry once; a frame is then integer multiplications and shifts only.
///
/// RotateFullScreenImage each refresh, the angle two steps on, the scale between 40 and 120.
/// \image html rotation.gif width=640px height=480px
///
/// Recorded by `examples/effects/rotation.cpp`:
/// \include effects/rotation.cpp
#pragma once

#include "gfx/types.h"

namespace gfx {
/// \addtogroup rotation
/// @{

/// cos and sin of i × 0.02453125 rad (6.28 / 256, a little short of a full
/// turn) times 1024, truncated toward zero.
inline int32_t cosTab[256];
/// sin of i × 0.02453125 rad times 1024, truncated toward zero.
inline int32_t sinTab[256];
/// 320 × i: row offsets, kept as 16-bit patterns (rows 103 on read as unsigned).
inline int16_t yTab[200];
/// 16 × (i + 1): the scale factor (i + 1) / 64 in fixed point; entry 63 is 1.0.
inline int32_t scaleTab[1010];

/// Fills cosTab, sinTab, yTab and scaleTab, once before the first rotation;
/// calling it again gives the same tables.
void InitTables();

/// Redraws `screen` from `image` turned by (255 − angle) table steps and scaled
/// by (scale + 1) / 64 on the source side: larger scales shrink the picture. A
/// destination pixel whose source falls outside columns 1..319 and rows 1..199
/// keeps its old value. InitTables must have run.
///
/// angle is taken by its low 8 bits, so it wraps like the turn it stands for
/// (256 is 0, −1 is 255) and a caller may count it up or down without bound.
/// scale is clamped to 0..1009: beyond the table the picture stays at its
/// largest or smallest size instead of reading past the factors.
void RotateFullScreenImage(far_ptr<int8_t> image, far_ptr<int8_t> screen, int16_t angle,
                           int16_t scale);

/// @}

}  // namespace gfx

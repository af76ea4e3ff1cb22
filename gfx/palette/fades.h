/// \defgroup fades Palette fades
///
/// Palette fades. Every step ends with a pause of `time` milliseconds through
/// the runtime's delay, so `time` sets each effect's speed; a negative `time`
/// pauses 0 ms (see fades.cpp). Pauses only: fade_out 64 × time, fade_in and
/// fadein 256 × time, white 128 × time.
///
/// fade_in from black to the picture's palette, white on register 0, fade_out to black.
/// \image html fades.gif width=640px height=480px
///
/// Recorded by `examples/effects/fades.cpp`:
/// \include effects/fades.cpp
#pragma once

#include <cstdint>

#include "gfx/types.h"

namespace gfx {
/// \addtogroup fades
/// @{

/// Darkens every register by one per channel per step, 64 steps: all black at the end.
void fade_out(int16_t time);
/// 256 steps: each byte of the working palette buffer `pal_mia` that differs from
/// the target `pal_buf` climbs by one (wrapping 255 → 0), then `pal_mia` is
/// loaded with set_pal. Ends with pal_mia equal to pal_buf; pal_buf is only read.
void fade_in(const uint8_t* pal_buf, uint8_t* pal_mia, int16_t time);
/// Loads a PCX picture into virtualscreen (not the video frame) with every
/// register black, then fades the file's palette in. 1 done; 0 no memory for
/// the body ("Error 1:..."); 2 the file cannot be opened (the header reader's
/// message). On 0 and 2 neither the registers nor virtualscreen are touched.
int16_t fadein(const char* nomefile, int16_t time);
/// Register 0 climbs from 0,0,0 to 63,63,63 and back down, 128 steps.
void white(int16_t time);

/// @}

}  // namespace gfx

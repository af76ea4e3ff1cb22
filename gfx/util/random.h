// Bounded random numbers on the runtime's generator (rand: 0..32767, srand:
// a 16-bit seed). Effects that call rand themselves draw from the same state.
#pragma once

#include <cstdint>

namespace gfx {
/// \addtogroup numeric
/// @{

/// Seeds the generator with the low 16 bits of the calendar time in seconds:
/// two calls within one second give the same sequence.
void randomize();
/// rand() × num ÷ 32768: 0..num − 1 for a positive num, 0 for 0, num + 1..0
/// for a negative num.
int16_t random(int16_t num);

/// @}

}  // namespace gfx

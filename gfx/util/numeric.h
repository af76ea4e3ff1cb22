/// \defgroup numeric Numbers and random numbers
///
/// Fixed-point and digit conversions, and an unsigned 16-bit division.
///
/// Fixed point: a signed 16-bit count of 1/255 steps, 255 standing for 1.0.
#pragma once

#include <cstdint>

namespace gfx {
/// \addtogroup numeric
/// @{

/// x ÷ 255, with its fraction.
float fixed2float(int16_t x);
/// x × 255 truncated toward zero whatever the FPU's rounding mode; the low 16
/// bits of that integer, so 200.0 gives 51000 wrapped, -14536. NaN and ±infinity
/// give 0.
int16_t float2fixed(float x);
/// A digit character to its value: num − 48 on 8 bits, widened unsigned ('/' → 255).
int16_t char_to_int(int8_t num);
/// A value to its digit character: the low 8 bits of num + 48.
int8_t int_to_char(int16_t num);
/// Both operands taken as unsigned 16-bit (-1 is 65535). divres gives the
/// remainder + 48 (its digit character for divisors up to 10), divris the
/// quotient. A divisore of 0 gives quotient 0 and the dividend as remainder.
int16_t divres(int16_t dividendo, int16_t divisore);
/// The quotient of dividendo by divisore, both unsigned 16-bit: divris(-1, 10)
/// is 6553; 0 for a divisore of 0.
int16_t divris(int16_t dividendo, int16_t divisore);

/// @}

}  // namespace gfx

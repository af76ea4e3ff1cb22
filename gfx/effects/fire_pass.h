// The fire pass over host memory: the loop behind move_firebasso and
// move_firealto once the field is known to lie in one unwrapped stretch.
#pragma once

#include <cstdint>

namespace gfx::detail {

// Rewrites field[0 .. pixels) in ascending order, each byte from its four
// neighbours field[x + 1], field[x + row − 1], field[x + row], field[x + row + 1]:
// v = their sum >> 2; v − cooling when 0 < v < max_height, else v + heating
// when v < 220, else v, all modulo 256. Needs row ≥ 2 (every neighbour lies past
// x, so the pass reads only bytes it has not yet rewritten) and
// field[0 .. pixels + row] readable. The result is that of the byte loop.
void fire_pass(uint8_t* field, uint32_t pixels, uint32_t row, uint8_t max_height, uint8_t cooling,
               uint8_t heating);

// The vector loop every build has (the one fire_pass takes where the
// processor offers nothing wider).
void fire_pass_portable(uint8_t* field, uint32_t pixels, uint32_t row, uint8_t max_height,
                        uint8_t cooling, uint8_t heating);

// The wider loops, for processors with AVX2 and with AVX-512 (F, BW): called
// directly only where simd::widest() says the processor runs them.
void fire_pass_avx2(uint8_t* field, uint32_t pixels, uint32_t row, uint8_t max_height,
                    uint8_t cooling, uint8_t heating);
void fire_pass_avx512(uint8_t* field, uint32_t pixels, uint32_t row, uint8_t max_height,
                      uint8_t cooling, uint8_t heating);

// The same, one byte at a time: the reference the vector loop must match.
void fire_pass_bytewise(uint8_t* field, uint32_t pixels, uint32_t row, uint8_t max_height,
                        uint8_t cooling, uint8_t heating);

}  // namespace gfx::detail

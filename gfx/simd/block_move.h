// Moves and fills of blocks of host memory for loops that write a frame in a
// few dozen pieces of a few rows each.
//
// On x86-64 processors with fast string moves (ERMS), `rep movsb` writes whole
// cache lines without reading them first, which vector loops cannot; the C
// library takes it only from about 2 KiB on, and a frame's pieces are mostly
// 1–2 KiB. From kStringMoveFrom bytes on, where the processor has them, the
// blocks go by string moves; shorter ones, and other processors, by memcpy
// and memset.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gfx::simd {

inline constexpr size_t kStringMoveFrom = 1280;

// `to` and `from` must not overlap.
void move_block(uint8_t* to, const uint8_t* from, size_t bytes);
void fill_block(uint8_t* to, uint8_t value, size_t bytes);

// Whether this processor takes the string moves.
bool string_moves();

}  // namespace gfx::simd

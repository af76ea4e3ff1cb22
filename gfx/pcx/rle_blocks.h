// The run-length decoder's vector loop for processors with AVX2: 64 body bytes
// a step, whatever runs they hold, into a scratch copy of the screen buffer.
#pragma once

#include <cstdint>

namespace gfx::detail {

// Decodes whole steps of the opaque body bytes[i .. n) into `screen` (host
// memory, 64000 bytes), from pixel offset `out`, while a step's 72 body bytes
// are there and `out` is below 64000. Pixels at 64000 or beyond are counted
// and dropped. Returns the body offset reached (a token boundary) and advances
// `out` past the pixels placed; nothing past them in `screen` changes. Where
// the processor lacks AVX2, or the loops are held narrower, returns `i`.
uint32_t decode_blocks(uint8_t* screen, const uint8_t* bytes, uint32_t i, uint32_t n,
                       uint32_t& out);

}  // namespace gfx::detail

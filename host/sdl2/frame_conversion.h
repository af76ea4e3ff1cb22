// The frame through the colour DAC into host pixels.
//
// The pixel mask and the 6-to-8-bit expansion are folded into one 256-entry
// table built per frame, so each pixel costs a single lookup. No SDL here: the
// benchmark and the tests call the same code the window shows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pc/host.h"

namespace pc {

inline constexpr int kFrameWidth = 320;
inline constexpr int kFrameHeight = 200;

using ArgbTable = std::array<uint32_t, 256>;

// 0xFFRRGGBB of every palette index after the pixel mask.
ArgbTable argb_table(const std::array<DacColor, 256>& dac, uint8_t pixel_mask);

// The whole frame as ARGB8888; `pitch_bytes` is the distance between rows of `out`.
void convert_frame_argb(const Frame& frame, void* out, size_t pitch_bytes);

// The whole frame as packed 8-bit RGB, 320 × 200 × 3 bytes (for screenshots).
void convert_frame_rgb(const Frame& frame, uint8_t* out);

}  // namespace pc

// The frame through the colour DAC into host pixels.
//
// The pixel mask and the 6-to-8-bit widening are folded into tables built per
// frame (256 entries, a few hundred nanoseconds), so a palette that changes
// every frame, as in a fade, costs no more than one that stays. No SDL here:
// the benchmark and the tests call the same code the window shows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pc/host.h"

namespace host {

using ArgbTable = std::array<uint32_t, 256>;

// 0xFFRRGGBB of every palette index after the pixel mask.
ArgbTable argb_table(const std::array<pc::DacColor, 256>& dac, uint8_t pixel_mask);

// The ways through a frame: one lookup a pixel; the same until a palette has
// stayed kFramesBeforePairTable frames, then two pixels a lookup through a
// 512 KiB table of pairs. Both give the same bytes.
enum class ConversionPath : uint8_t { Lookup, Pairs };
inline constexpr int kFramesBeforePairTable = 40;

// The whole frame as ARGB8888; `pitch_bytes` is the distance between rows of
// `out`. Rows may start at any address.
void convert_frame_argb(const pc::Frame& frame, void* out, size_t pitch_bytes);
// The same through a given path (tests, benchmarks).
void convert_frame_argb(const pc::Frame& frame, void* out, size_t pitch_bytes, ConversionPath path);

// The whole frame as packed 8-bit RGB, 320 × 200 × 3 bytes (for screenshots).
void convert_frame_rgb(const pc::Frame& frame, uint8_t* out);

}  // namespace host

// The transition scene's timings, for the tests that time it.
#pragma once

#include <cstdint>

namespace gallery {

inline constexpr int16_t kEffect1Step = 10;             // ms after each of effect1's 100 outlines
inline constexpr uint32_t kTransitionHoldFrames = 105;  // each picture stays 1.5 s
inline constexpr uint8_t kGold = 248;

}  // namespace gallery

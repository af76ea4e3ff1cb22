// The fire scene's settings, for the tests.
#pragma once

#include <cstdint>

namespace gallery {

inline constexpr uint32_t kFireFieldBytes = 64640;  // 200 rows shown and the two seed rows
// FIRE_HEIGHT is a signed 8-bit step; the scene keeps it to the steps that cool.
inline constexpr int8_t kFireHeightMin = 0, kFireHeightMax = 127;

}  // namespace gallery

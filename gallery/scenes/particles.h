// The particle scene's timing, for the tests.
#pragma once

#include <cstdint>

namespace gallery {

// Stars, snow, rain; each over black, then over the picture; three seconds each.
inline constexpr int16_t kPhases = 6;
inline constexpr uint32_t kPhaseFrames = 210;

}  // namespace gallery

// The fades scene's timings, for the tests that time it.
#pragma once

#include <cstdint>

namespace gallery {

inline constexpr int16_t kFadeInStep = 4;     // ms a step: fadein and fade_in take 1.024 s
inline constexpr int16_t kWhiteStep = 4;      // the flash takes 0.512 s
inline constexpr int16_t kFadeOutStep = 16;   // fade_out takes 1.024 s
inline constexpr uint32_t kHoldFrames = 105;  // a picture stays 1.5 s between the effects

}  // namespace gallery

// The sprite scene's sheet layout and its swimmers, for the tests.
#pragma once

#include <cstdint>

#include "gallery/scenes/motion.h"

namespace gallery {

inline constexpr int16_t kFishW = 23, kFishH = 15;       // pesce.pcx, at column 0 of the sheet
inline constexpr int16_t kBrickX = 32, kBrickSize = 16;  // mattone.pcx, beside it
inline constexpr int16_t kBrickRow = 176;

struct Swimmer {
    int16_t x0, y0, vx, vy;
};
// Each swims past every edge: the turning points lie beyond the screen.
inline constexpr Swimmer kSwimmers[] = {
    {0, 20, 3, 1}, {150, 90, 2, 2}, {300, 150, 4, 1}, {60, 5, 1, 3}, {220, 60, 5, 2},
};
inline constexpr int16_t kSwimLeft = -12, kSwimRight = 310, kSwimTop = -8, kSwimBottom = 192;

}  // namespace gallery

// The mouse scene's box and colours, for the tests.
#pragma once

#include <cstdint>

namespace gallery {

// The box the pointer is confined to, in frame pixels (inclusive).
inline constexpr int16_t kBoxLeft = 40, kBoxTop = 40, kBoxRight = 279, kBoxBottom = 169;
// The arrow's fill colour and the colours a button press steps through.
inline constexpr uint8_t kArrowFill = 249;
struct ArrowColour {
    int8_t r, g, b;
};
inline constexpr ArrowColour kArrowColours[] = {
    {63, 63, 63}, {63, 20, 20}, {20, 63, 20}, {20, 30, 63}};
// The mickey ratios + and - step through.
inline constexpr int16_t kSpeeds[] = {2, 4, 8, 16, 32};

}  // namespace gallery

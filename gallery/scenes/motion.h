// Positions as functions of the frame count, so an animation can be drawn for
// any frame without replaying the ones before it.
#pragma once

#include <cstdint>

namespace gallery {

struct Bounce {
    int16_t at;    // position
    bool forward;  // moving towards hi
};

// A point starting at `start` moving `speed` (> 0) per frame between lo and hi
// (lo < hi), turning at either end.
inline Bounce bounce(int16_t start, int16_t speed, uint32_t frame, int16_t lo, int16_t hi) {
    const int32_t span = hi - lo;
    const auto travelled = static_cast<int32_t>(
        (int64_t{start} - lo + int64_t{speed} * frame % (2 * span)) % (2 * span));
    if (travelled < span) return {static_cast<int16_t>(lo + travelled), true};
    return {static_cast<int16_t>(hi - (travelled - span)), false};
}

// 0 up to `top` and back down in 2 × top frames.
inline int16_t triangle(uint32_t frame, int16_t top) {
    const auto t = static_cast<int16_t>(frame % (2u * static_cast<uint32_t>(top)));
    return t < top ? t : static_cast<int16_t>(2 * top - t);
}

}  // namespace gallery

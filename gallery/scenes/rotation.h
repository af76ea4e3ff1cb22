// The rotation scene's motion while nobody steers it, for the tests.
#pragma once

#include <cstdint>

#include "gallery/scenes/motion.h"

namespace gallery {

// One table step a frame, a full turn in 256 frames.
inline int16_t auto_angle(uint32_t frame) {
    return static_cast<int16_t>(frame % 256);
}
// Breathing: scale 40 (larger than life) to 100 (smaller) and back in 120 frames.
inline int16_t auto_scale(uint32_t frame) {
    return static_cast<int16_t>(40 + triangle(frame, 60));
}

}  // namespace gallery

#include "gfx/effects/rotation.h"

#include <algorithm>
#include <cmath>

namespace gfx {

namespace {
constexpr double kAngleStep = 0.02453125;  // 6.28 / 256
constexpr int16_t kLastScale = 1009;
}  // namespace

void InitTables() {
    for (int16_t i = 0; i <= 255; ++i) {
        const double a = static_cast<double>(i) * kAngleStep;
        // The float constant widens to double; the casts truncate toward zero.
        cosTab[i] = static_cast<int32_t>(std::cos(a) * 1024.0f);
        sinTab[i] = static_cast<int32_t>(std::sin(a) * 1024.0f);
    }
    for (int16_t i = 0; i <= 199; ++i) {
        yTab[i] = static_cast<int16_t>(static_cast<uint16_t>((i << 8) + (i << 6)));
    }
    // Every sum is a multiple of 1/64, exact in single precision.
    float scale = 0.015625f;
    for (int16_t i = 0; i <= kLastScale; ++i) {
        scaleTab[i] = static_cast<int32_t>(scale * 1024.0f);
        scale += 0.015625f;
    }
}

void RotateFullScreenImage(far_ptr<int8_t> image, far_ptr<int8_t> screen, int16_t angle, int16_t scale) {
    const auto turn = static_cast<uint8_t>(255 - angle);  // low 8 bits: wraps with the angle
    const int32_t c = cosTab[turn];
    const int32_t s = sinTab[turn];
    const int32_t S = scaleTab[std::clamp<int16_t>(scale, 0, kLastScale)];

    // With |c|, |s| ≤ 1024 and S ≤ 16160 every product stays below 2^23 and
    // xT, yT within ±4104, so the 16-bit cuts below lose nothing.
    for (int16_t y = -100; y <= 99; ++y) {
        const auto ys = static_cast<int16_t>((int32_t{y} * s) >> 10);
        const auto yc = static_cast<int16_t>((int32_t{y} * c) >> 10);
        const auto row = static_cast<uint16_t>(yTab[y + 100]);
        for (int16_t x = -160; x <= 159; ++x) {
            // >> on negative values floors: the picture steps evenly across the centre.
            const auto xT = static_cast<int16_t>(((((int32_t{x} * c) >> 10) - ys) * S) >> 10);
            const auto yT = static_cast<int16_t>(((((int32_t{x} * s) >> 10) + yc) * S) >> 10);
            if (xT > -160 && xT < 160 && yT > -100 && yT < 100) {
                const auto from = static_cast<uint16_t>(static_cast<uint16_t>(yTab[yT + 100]) + xT + 160);
                screen[static_cast<uint16_t>(row + x + 160)] = image[from];
            }
        }
    }
}

}  // namespace gfx

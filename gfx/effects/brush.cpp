#include "gfx/effects/brush.h"

#include <cmath>

#include "gfx/video/video.h"

namespace gfx {

namespace {

// Formed in 16 bits, as the two routines must agree on it for any position.
uint16_t block_offset(int16_t x, int16_t y, int r, int q) {
    return static_cast<uint16_t>(320u * static_cast<uint16_t>(y + r) +
                                 static_cast<uint16_t>(x + q));
}

// cos or sin of a whole radian times the radius, in extended precision, cut
// toward zero; |result| ≤ 179, so its low 16 bits are the value itself.
int16_t scaled(double unit, int16_t raggio) {
    return static_cast<int16_t>(static_cast<int32_t>(static_cast<long double>(unit) * raggio));
}

}  // namespace

void carica(int16_t x, int16_t y) {
    const far_ptr<uint8_t> source = virtualscreen;
    for (int r = 0; r < 10; ++r) {
        for (int q = 0; q < 8; ++q) {
            const uint16_t offset = block_offset(x, y, r, q);
            paint[r][q] = offset < kScreenBytes ? int16_t{source[offset]} : int16_t{0};
        }
    }
}

void copia(int16_t x, int16_t y) {
    const far_ptr<uint8_t> frame = physicalscreen;
    for (int r = 0; r < 10; ++r) {
        for (int q = 0; q < 8; ++q) {
            const uint16_t offset = block_offset(x, y, r, q);
            if (offset < kScreenBytes) frame[offset] = static_cast<uint8_t>(paint[r][q]);
        }
    }
}

brush_position brush_block(int16_t raggio, int16_t i) {
    const double angle = static_cast<double>(i);
    return {static_cast<int16_t>(scaled(std::cos(angle), raggio) + 160),
            static_cast<int16_t>(scaled(std::sin(angle), raggio) + 100)};
}

int16_t brush() {
    for (int16_t raggio = 1; raggio < 180; ++raggio) {
        for (int16_t i = 0; i < 360; ++i) {
            const auto [x, y] = brush_block(raggio, i);
            carica(x, y);
            copia(x, y);
        }
    }
    return 1;
}

}  // namespace gfx

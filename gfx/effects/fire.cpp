#include "gfx/effects/fire.h"

#include "gfx/effects/fire_pass.h"
#include "gfx/video/video.h"

namespace gfx {

namespace {

constexpr uint8_t kHeatCeiling = 220;

// Byte o of the fire field, as heat 0..255; the offset wraps in 16 bits.
uint8_t& heat(uint16_t o) {
    return virtualscreen[o];
}

uint16_t plus(uint16_t a, int32_t b) {
    return static_cast<uint16_t>(a + b);
}

// The pass as the byte loop on the far pointer: for fields whose offsets wrap
// or whose rows are too short for every neighbour to lie past the pixel.
void spread_bytewise(bool high) {
    const int32_t row = X_SIZE;
    // Every neighbour lies at a higher offset than x, so walking upwards in
    // place reads only bytes this pass has not yet rewritten.
    for (uint16_t x = 0; x < SCREEN_SIZE; ++x) {
        const uint16_t sum = static_cast<uint16_t>(heat(plus(x, 1)) + heat(plus(x, row - 1)) +
                                                   heat(plus(x, row)) + heat(plus(x, row + 1)));
        const uint8_t v = static_cast<uint8_t>(sum >> 2);
        const int8_t cooling = high ? static_cast<int8_t>(FIRE_HEIGHT >> 2) : FIRE_HEIGHT;
        if (v < MAX_HEIGHT && v != 0) {
            heat(x) = static_cast<uint8_t>(v - cooling);
        } else if (v < kHeatCeiling) {
            heat(x) = static_cast<uint8_t>(v + FIRE_HEIGHT);
        } else {
            heat(x) = v;
        }
    }
}

void spread(bool high) {
    // The globals once: a store into the field cannot change them.
    const uint16_t pixels = SCREEN_SIZE;
    const int32_t row = X_SIZE;
    const far_span<uint8_t> field(virtualscreen, uint32_t{pixels} + static_cast<uint32_t>(row) + 1);
    if (row < 2 || uint32_t{pixels} + static_cast<uint32_t>(row) + 1 > 0x10000 ||
        !field.contiguous()) {
        spread_bytewise(high);
        return;
    }
    const int8_t cooling = high ? static_cast<int8_t>(FIRE_HEIGHT >> 2) : FIRE_HEIGHT;
    detail::fire_pass(field.data(), pixels, static_cast<uint32_t>(row), MAX_HEIGHT,
                      static_cast<uint8_t>(cooling), static_cast<uint8_t>(FIRE_HEIGHT));
}

}  // namespace

void generate_fire_palette(PAL* pal) {
    pal[0] = {0, 0, 0};
    pal[255] = {63, 63, 63};
    for (uint8_t n = 1; n < 128; ++n) pal[n] = {static_cast<int8_t>(n >> 1), 0, 0};
    for (uint8_t n = 128; n < 192; ++n) pal[n] = {63, static_cast<int8_t>(n - 128), 0};
    for (uint8_t n = 192; n < 255; ++n) pal[n] = {63, 63, static_cast<int8_t>(n - 192)};
}

void move_firebasso() {
    spread(false);
}

void move_firealto() {
    spread(true);
}

void update_last_lines() {
    const uint16_t first_seed = SCREEN_SIZE;
    const uint16_t second_seed = plus(SCREEN_SIZE, X_SIZE);
    for (int16_t x = 0; x < X_SIZE; ++x) {
        // Two calls per column, the first seed row's first.
        heat(plus(first_seed, x)) = static_cast<uint8_t>(dos::rand() % 256);
        heat(plus(second_seed, x)) = static_cast<uint8_t>(dos::rand() % 100 + 1);
    }
}

}  // namespace gfx

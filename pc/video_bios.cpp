/*
 * Computes a palette of 6-bit channels, 0 to 63, in red, green, blue order; entries left unset
 * stay zero.
 */
#include "pc/video_bios.h"

namespace pc {

std::array<DacColor, 256> power_on_palette() {
    std::array<DacColor, 256> p{};
    // Text colours: bit 0 blue, 1 green, 2 red, 3 bright; colour 6 is brown.
    for (int i = 0; i < 16; ++i) {
        const uint8_t base = (i & 8) ? 21 : 0;
        const uint8_t on = (i & 8) ? 63 : 42;
        p[i] = {uint8_t((i & 4) ? on : base), uint8_t((i & 2) ? on : base),
                uint8_t((i & 1) ? on : base)};
    }
    // The rule above gives {42, 42, 0}; half the green makes it brown.
    p[6] = {42, 21, 0};
    for (int i = 0; i < 16; ++i) {
        const auto v = static_cast<uint8_t>(i * 63 / 15);
        p[16 + i] = {v, v, v};
    }
    for (int i = 0; i < 216; ++i) {
        // i is read as three base-6 digits: 47 is 1, 1, 5, giving {12, 12, 63}.
        p[32 + i] = {uint8_t(i / 36 * 63 / 5), uint8_t(i / 6 % 6 * 63 / 5),
                     uint8_t(i % 6 * 63 / 5)};
    }
    return p;
}

}  // namespace pc

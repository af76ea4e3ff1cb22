// A 320 × 200 picture of the kind a painted screen holds: stretches of flat
// colour beside stretches of detail, about 43 KB as a PCX file.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/picture/pcx_encoder.h"

namespace bench {

inline std::vector<uint8_t> varied_pcx() {
    std::vector<uint8_t> pixels(320 * 200);
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
    for (uint32_t y = 0; y < 200; ++y) {
        for (uint32_t x = 0; x < 320;) {
            const uint32_t length = 1 + next() % 24;
            const bool flat = next() % 100 < 40;
            const auto base = static_cast<uint8_t>(next());
            for (uint32_t i = 0; i < length && x < 320; ++i, ++x) {
                pixels[y * 320 + x] =
                    flat ? base : static_cast<uint8_t>(next() % 180 + (x + y) % 8);
            }
        }
    }
    uint8_t palette[768];
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i * 37);
    return picture::encode_pcx_256(pixels.data(), 320, 200, palette);
}

}  // namespace bench

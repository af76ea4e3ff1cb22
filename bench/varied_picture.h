// 320 × 200 pictures whose bytes cover 0..255, as PCX files: every value can
// be a literal (0..191) or must be a run (192..255), so each picture takes the
// decoder through both.
//   0  varied: stretches of flat colour beside stretches of detail, as a
//      painted screen holds them (about 55 KB);
//   2  noise: every pixel random (about 80 KB, more than one 16-bit block);
//   3  photo: a smooth field of colour with dither noise, as a photograph
//      quantised to 256 colours gives (neighbours near but rarely equal);
//   4  flat: large areas of one colour each (a few KB).
// (1 is the demo's bundled picture, read from its file.)
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/picture/pcx_encoder.h"

namespace bench {

inline std::vector<uint8_t> synthetic_pcx(int kind) {
    std::vector<uint8_t> pixels(320 * 200);
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
    for (uint32_t y = 0; y < 200; ++y) {
        for (uint32_t x = 0; x < 320;) {
            uint8_t& p = pixels[y * 320 + x];
            if (kind == 2) {
                p = static_cast<uint8_t>(next());
                ++x;
            } else if (kind == 3) {
                const double field = 128 + 60 * std::sin(x / 23.0) * std::cos(y / 17.0) +
                                     50 * std::sin((x + 2 * y) / 41.0);
                p = static_cast<uint8_t>(static_cast<int>(field) + static_cast<int>(next() % 7) -
                                         3);
                ++x;
            } else if (kind == 4) {
                p = static_cast<uint8_t>((x / 40) * 29 + (y / 25) * 71);
                ++x;
            } else {
                const uint32_t length = 1 + next() % 24;
                const bool flat = next() % 100 < 40;
                const auto base = static_cast<uint8_t>(next());
                for (uint32_t i = 0; i < length && x < 320; ++i, ++x) {
                    pixels[y * 320 + x] =
                        flat ? base : static_cast<uint8_t>(base + next() % 48 + (x + y) % 8);
                }
            }
        }
    }
    uint8_t palette[768];
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i * 37);
    return picture::encode_pcx_256(pixels.data(), 320, 200, palette);
}

}  // namespace bench

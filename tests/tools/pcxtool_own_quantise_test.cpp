// The page's quantiser (ours, no library) on pictures that show its faults:
// few colours must stay exact, a photograph's thousands must come out close,
// and colour 0 must be black whatever the picture holds.
#include "tools/pcxtool/own_quantise.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr size_t kPixels = 64000;

std::vector<uint8_t> picture_of(const std::function<std::array<uint8_t, 3>(int x, int y)>& at) {
    std::vector<uint8_t> rgb(kPixels * 3);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const std::array<uint8_t, 3> c = at(x, y);
            for (int k = 0; k < 3; ++k)
                rgb[3 * (size_t(y) * 320 + size_t(x)) + size_t(k)] = c[size_t(k)];
        }
    }
    return rgb;
}

TEST(PcxtoolOwnQuantise, KeepsFewColoursExactlyComesCloseToManyAndPutsBlackFirst) {
    struct Case {
        const char* what;
        std::vector<uint8_t> rgb;
        int most_error;  // largest difference of a channel, pixel for pixel
    };
    const Case cases[] = {
        {"two colours, none black", picture_of([](int x, int) {
             return x < 160 ? std::array<uint8_t, 3>{200, 10, 10}
                            : std::array<uint8_t, 3>{10, 10, 200};
         }),
         0},
        {"a smooth field of 64000 colours", picture_of([](int x, int y) {
             return std::array<uint8_t, 3>{static_cast<uint8_t>(x * 255 / 319),
                                           static_cast<uint8_t>(y * 255 / 199),
                                           static_cast<uint8_t>((x + y) * 255 / 518)};
         }),
         20},
        {"noise: every pixel its own colour", picture_of([](int x, int y) {
             const uint32_t h = (uint32_t(x) * 2654435761u) ^ (uint32_t(y) * 2246822519u);
             return std::array<uint8_t, 3>{static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8),
                                           static_cast<uint8_t>(h >> 16)};
         }),
         48},
        {"white, and one grey pixel", picture_of([](int x, int y) {
             return x == 5 && y == 7 ? std::array<uint8_t, 3>{128, 128, 128}
                                     : std::array<uint8_t, 3>{255, 255, 255};
         }),
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const pcxtool::Indexed out = pcxtool::to_palette_of_our_own(c.rgb);
        ASSERT_EQ(out.pixels.size(), kPixels);
        EXPECT_EQ(out.palette[0], 0);
        EXPECT_EQ(out.palette[1], 0);
        EXPECT_EQ(out.palette[2], 0);
        int worst = 0;
        long total = 0;
        for (size_t i = 0; i < kPixels; ++i) {
            for (size_t k = 0; k < 3; ++k) {
                const int e =
                    std::abs(int(c.rgb[3 * i + k]) - int(out.palette[3 * out.pixels[i] + k]));
                worst = std::max(worst, e);
                total += e;
            }
        }
        EXPECT_LE(worst, c.most_error);
        if (c.most_error > 0) {
            // Close on the whole, not only at the worst: the mean error of a
            // channel well under what 255 colours spread evenly allow.
            EXPECT_LT(double(total) / (kPixels * 3), c.most_error / 3.0);
            std::set<uint8_t> used(out.pixels.begin(), out.pixels.end());
            EXPECT_GE(used.size(), 200u) << "the colours are spent, not wasted";
        }
    }
}

}  // namespace

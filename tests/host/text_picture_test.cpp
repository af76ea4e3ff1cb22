// The text screen as the window draws it: at whole factors every text pixel is
// a solid block of its colour, between them only edge pixels blend, and only
// the first 16 colours are ever looked up.
#include "host/sdl2/text_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "pc/text_screen.h"

namespace host {
namespace {

// A screen of every colour index, changing at each pixel and each row; high
// bits set on some, which the drawing must mask away.
std::vector<uint8_t> test_screen() {
    std::vector<uint8_t> s(size_t{pc::kTextScreenWidth} * pc::kTextScreenHeight);
    for (int y = 0; y < pc::kTextScreenHeight; ++y) {
        for (int x = 0; x < pc::kTextScreenWidth; ++x)
            s[size_t(y) * pc::kTextScreenWidth + x] =
                static_cast<uint8_t>((x * 7 + y * 3) % 16 + (x % 5 == 0 ? 0xF0 : 0));
    }
    return s;
}

std::array<uint32_t, 16> test_palette() {
    std::array<uint32_t, 16> p{};
    for (uint32_t i = 0; i < 16; ++i) p[i] = 0xFF000000u | (i * 16) << 16 | (255 - i * 16) << 8 | i;
    return p;
}

std::vector<uint32_t> draw(const std::vector<uint8_t>& screen, int w, int h, Scaling scaling) {
    const ScalerTables t = make_text_tables({0, 0, w, h}, scaling);
    std::vector<uint32_t> out(size_t(w) * size_t(h) + 1, 0xDEADBEEF);  // one past, to see overruns
    const auto palette = test_palette();
    draw_text_picture(screen.data(), palette.data(), t, reinterpret_cast<uint8_t*>(out.data()),
                      size_t(w) * 4);
    return out;
}

TEST(TextPicture, WholeFactorsGiveSolidBlocksOfEachTextPixel) {
    const auto screen = test_screen();
    const auto palette = test_palette();
    const struct {
        int fx, fy;
        Scaling scaling;
    } cases[] = {{1, 1, Scaling::Sharp},
                 {2, 2, Scaling::Sharp},
                 {2, 3, Scaling::Nearest},
                 {3, 2, Scaling::Integer}};
    for (const auto& c : cases) {
        const int w = pc::kTextScreenWidth * c.fx, h = pc::kTextScreenHeight * c.fy;
        const auto out = draw(screen, w, h, c.scaling);
        int wrong = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint8_t index =
                    screen[size_t(y / c.fy) * pc::kTextScreenWidth + x / c.fx] & 15;
                wrong += out[size_t(y) * w + x] != palette[index];
            }
        }
        EXPECT_EQ(wrong, 0) << c.fx << " x " << c.fy;
        EXPECT_EQ(out.back(), 0xDEADBEEF) << "written past the picture";
    }
}

TEST(TextPicture, BetweenWholeFactorsOnlyEdgesBlendAndNearestNeverDoes) {
    const auto screen = test_screen();
    const auto palette = test_palette();
    // 1440 × 1080: columns a whole 2, rows 2.7 each.
    for (const Scaling scaling : {Scaling::Sharp, Scaling::Nearest}) {
        const int w = 1440, h = 1080;
        const auto out = draw(screen, w, h, scaling);
        int blended_rows = 0;
        for (int y = 0; y < h; ++y) {
            bool blended = false;
            for (int x = 0; x < w && !blended; ++x) {
                const uint32_t p = out[size_t(y) * w + x];
                blended = std::find(palette.begin(), palette.end(), p) == palette.end();
            }
            blended_rows += blended;
        }
        if (scaling == Scaling::Nearest) {
            EXPECT_EQ(blended_rows, 0);
        } else {
            // At most the one row across each of the 399 edges between text rows.
            EXPECT_GT(blended_rows, 0);
            EXPECT_LE(blended_rows, pc::kTextScreenHeight - 1);
        }
    }
}

TEST(TextPicture, NoRectangleDrawsNothing) {
    const ScalerTables t = make_text_tables({0, 0, 0, 0}, Scaling::Sharp);
    EXPECT_TRUE(t.columns.empty());
    const auto screen = test_screen();
    const auto palette = test_palette();
    uint32_t untouched = 0x12345678;
    draw_text_picture(screen.data(), palette.data(), t, reinterpret_cast<uint8_t*>(&untouched), 4);
    EXPECT_EQ(untouched, 0x12345678u);
}

}  // namespace
}  // namespace host

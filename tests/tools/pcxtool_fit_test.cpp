/*
 * Tests how pcxtool fits a picture to the 320 x 200 screen, whose shape is 4:3, so that its pixels
 * are taller than wide. A picture's shape is width / ppu_x to height / ppu_y; place turns it into
 * a source and a destination rectangle, and render fills the screen from them.
 */
#include "tools/pcxtool/fit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using pcxtool::Fit;
using pcxtool::place;

TEST(PcxtoolFit, PlacesEachShapeOnTheFourByThreeScreen) {
    // At 6:5, 320 / 6 to 200 / 5 is 4:3 and fits exactly. 800 x 300 is twice as wide as 4:3, so it
    // gets half the height, 100 rows with 50 above. The sliver would be 0.024 pixels wide and is
    // raised to 1. Square 320 x 200 needs 166.7 rows, rounded to 167, and the 16.5 rows above it
    // become 16.
    const struct {
        const char* name;
        uint32_t width, height, ppu_x, ppu_y;
        Fit fit;
        // The source is fractional because a crop can start inside a pixel: 400 - 225 rows leave
        // 87.5 on each side.
        double src_x, src_y, src_w, src_h;
        uint32_t dst_x, dst_y, dst_w, dst_h;
    } cases[] = {
        {"the screen's own pixels (pHYs 6:5)", 320, 200, 6, 5, Fit::Keep4x3, 0, 0, 320, 200, 0, 0,
         320, 200},
        {"a 4:3 photo fills the screen", 640, 480, 1, 1, Fit::Keep4x3, 0, 0, 640, 480, 0, 0, 320,
         200},
        {"a wide picture gets bars above and below", 800, 300, 1, 1, Fit::Keep4x3, 0, 0, 800, 300,
         0, 50, 320, 100},
        {"a tall picture gets bars at the sides", 300, 400, 1, 1, Fit::Keep4x3, 0, 0, 300, 400, 70,
         0, 180, 200},
        {"a sliver keeps one pixel", 1, 10000, 1, 1, Fit::Keep4x3, 0, 0, 1, 10000, 159, 0, 1, 200},
        {"crop cuts a wide picture's sides", 800, 300, 1, 1, Fit::Crop, 200, 0, 400, 300, 0, 0, 320,
         200},
        {"crop cuts a tall picture's top and bottom", 300, 400, 1, 1, Fit::Crop, 0, 87.5, 300, 225,
         0, 0, 320, 200},
        {"stretch takes everything everywhere", 800, 300, 1, 1, Fit::Stretch, 0, 0, 800, 300, 0, 0,
         320, 200},
        {"square 320 x 200 is wider than the screen", 320, 200, 1, 1, Fit::Keep4x3, 0, 0, 320, 200,
         0, 16, 320, 167},
    };
    for (const auto& c : cases) {
        const pcxtool::Placement p = place(c.width, c.height, c.ppu_x, c.ppu_y, c.fit);
        EXPECT_DOUBLE_EQ(p.src_x, c.src_x) << c.name;
        EXPECT_DOUBLE_EQ(p.src_y, c.src_y) << c.name;
        EXPECT_DOUBLE_EQ(p.src_w, c.src_w) << c.name;
        EXPECT_DOUBLE_EQ(p.src_h, c.src_h) << c.name;
        EXPECT_EQ(p.dst_x, c.dst_x) << c.name;
        EXPECT_EQ(p.dst_y, c.dst_y) << c.name;
        EXPECT_EQ(p.dst_w, c.dst_w) << c.name;
        EXPECT_EQ(p.dst_h, c.dst_h) << c.name;
    }
}

TEST(PcxtoolFit, TheScreensOwnPixelsAreCopiedOverBlack) {
    std::vector<uint8_t> rgba(320 * 200 * 4, 0);
    // The colour is scaled by alpha over black: at 128, 200 * 128 / 255 is 100.4, stored as 100.
    const uint8_t pixels[][4] = {{200, 100, 50, 255}, {200, 100, 50, 0}, {200, 100, 50, 128}};
    for (int i = 0; i < 3; ++i) std::copy_n(pixels[i], 4, &rgba[4 * i]);
    const auto rgb = pcxtool::render(rgba, 320, 200, place(320, 200, 6, 5, Fit::Keep4x3));
    const std::vector<uint8_t> want = {200, 100, 50, 0, 0, 0, 100, 50, 25};
    EXPECT_EQ(std::vector<uint8_t>(rgb.begin(), rgb.begin() + 9), want);
}

TEST(PcxtoolFit, ResamplingAFlatPictureKeepsItsColourToTheEdges) {
    // 1000 x 750 is 4:3 and fills the screen, so there are no bars, and the edge pixels must keep
    // the colour although a filter has no neighbours beyond them.
    std::vector<uint8_t> rgba(1000 * 750 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4)
        rgba[i] = 10, rgba[i + 1] = 120, rgba[i + 2] = 240, rgba[i + 3] = 255;
    const auto rgb = pcxtool::render(rgba, 1000, 750, place(1000, 750, 1, 1, Fit::Keep4x3));
    // Two top corners, the bottom right corner, and the centre at row 100, column 160.
    for (size_t i : {size_t{0}, size_t{319}, size_t{63999}, size_t{32160}})
        EXPECT_EQ((std::vector<uint8_t>{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]}),
                  (std::vector<uint8_t>{10, 120, 240}))
            << "pixel " << i;
}

}  // namespace

#include "host/sdl2/window_geometry.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

struct LetterboxCase {
    int w, h;
    Rect dest;
    Size factors;
};

TEST(WindowGeometry, FrameFillsTheLargestCentred4To3RectangleFromWholeFactors) {
    const LetterboxCase cases[] = {
        {1280, 960, {0, 0, 1280, 960}, {4, 5}},      // exactly 4:3
        {1920, 1080, {240, 0, 1440, 1080}, {5, 6}},  // wide: bars left and right
        {800, 800, {0, 100, 800, 600}, {3, 3}},      // tall: bars above and below
        {641, 480, {0, 0, 640, 480}, {2, 3}},        // one spare column, left over on the right
        {320, 240, {0, 0, 320, 240}, {1, 2}},
        {100, 75, {0, 0, 100, 75}, {1, 1}},  // smaller than the frame
        {0, 0, {0, 0, 0, 0}, {1, 1}},        // minimised
    };
    for (const LetterboxCase& c : cases) {
        const Rect r = letterbox_4_3(c.w, c.h);
        EXPECT_EQ(r.x, c.dest.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.dest.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.w, c.dest.w) << c.w << "x" << c.h;
        EXPECT_EQ(r.h, c.dest.h) << c.w << "x" << c.h;
        const Size f = sharp_factors(r);
        EXPECT_EQ(f.w, c.factors.w) << c.w << "x" << c.h;
        EXPECT_EQ(f.h, c.factors.h) << c.w << "x" << c.h;
    }
}

TEST(WindowGeometry, PointerPositionsMapToFramePixelsClampedToTheFrame) {
    const Rect dest{240, 0, 1440, 1080};  // 4.5 × 5.4 drawable pixels per frame pixel
    struct Case {
        double x, y;
        int fx, fy;
    };
    const Case cases[] = {
        {240, 0, 0, 0},         {244.4, 5.3, 0, 0},         {244.6, 5.5, 1, 1},
        {960, 540, 160, 100},   {1679.9, 1079.9, 319, 199}, {10, -40, 0, 0},
        {1900, 1200, 319, 199},  // over the bars: the nearest edge
    };
    for (const Case& c : cases) {
        const FramePoint p = frame_point(dest, c.x, c.y);
        EXPECT_EQ(p.x, c.fx) << c.x << "," << c.y;
        EXPECT_EQ(p.y, c.fy) << c.x << "," << c.y;
    }
}

TEST(WindowGeometry, DefaultWindowIsTheLargestOfThreeSizesThatFits) {
    struct Case {
        int usable_w, usable_h;
        Size window;
    };
    const Case cases[] = {
        {2560, 1400, {1600, 1200}}, {1600, 1200, {1600, 1200}}, {1920, 1040, {1280, 960}},
        {1366, 728, {960, 720}},    {1280, 719, {640, 480}},    {0, 0, {640, 480}},
    };
    for (const Case& c : cases) {
        const Size s = default_window_size(c.usable_w, c.usable_h);
        EXPECT_EQ(s.w, c.window.w) << c.usable_w << "x" << c.usable_h;
        EXPECT_EQ(s.h, c.window.h) << c.usable_w << "x" << c.usable_h;
    }
}

}  // namespace
}  // namespace pc

namespace pc {
namespace {

TEST(WindowGeometry, ADesktopTooSmallForTheWindowGetsTheLargest4To3ThatFits) {
    const struct {
        int w, h;
        Size want;
    } cases[] = {{1916, 1050, {1400, 1050}}, {1000, 1000, {1000, 750}}, {100, 100, {320, 240}}};
    for (const auto& c : cases) {
        const Size got = fit_inside_4_3(c.w, c.h);
        EXPECT_EQ(got.w, c.want.w) << c.w << "x" << c.h;
        EXPECT_EQ(got.h, c.want.h) << c.w << "x" << c.h;
    }
}

}  // namespace
}  // namespace pc

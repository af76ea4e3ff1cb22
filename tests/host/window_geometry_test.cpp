#include "host/sdl2/window_geometry.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace host {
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
}  // namespace host

namespace host {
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
}  // namespace host

namespace host {
namespace {

// The integer scaling keeps the picture 4:3 at every size: a whole number of
// drawable rows per emulated row, the largest that fits, the width 4/3 of the height.
TEST(WindowGeometry, IntegerScalingKeepsTheShapeAtEverySize) {
    const struct {
        int w, h;
        Rect want;
    } cases[] = {
        {320, 240, {26, 20, 267, 200}},       // the smallest window: factor 1
        {640, 480, {53, 40, 533, 400}},       // factor 2
        {960, 720, {80, 60, 800, 600}},       // factor 3
        {1280, 960, {106, 80, 1067, 800}},    // factor 4
        {1920, 1080, {293, 40, 1333, 1000}},  // factor 5: wide, bars on all sides
        {1600, 1200, {0, 0, 1600, 1200}},     // factor 6: 5 × 6, exact
        {1000, 1400, {100, 400, 800, 600}},   // tall: the width decides (1067 > 1000)
        {200, 100, {-33, -50, 267, 200}},     // below the factor 1: centred and cut
    };
    for (const auto& c : cases) {
        const Rect r = integer_rect(c.w, c.h);
        EXPECT_EQ(r.x, c.want.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.want.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.w, c.want.w) << c.w << "x" << c.h;
        EXPECT_EQ(r.h, c.want.h) << c.w << "x" << c.h;
    }
    // Over a sweep of window sizes: always 4:3 to the pixel, always the largest factor.
    for (int h = 200; h <= 2600; h += 37) {
        for (int w = 267; w <= 3600; w += 41) {
            const Rect r = integer_rect(w, h);
            ASSERT_EQ(r.h % 200, 0) << w << "x" << h;
            const int factor = r.h / 200;
            EXPECT_LE(std::abs(r.w * 3 - r.h * 4), 1) << w << "x" << h;
            EXPECT_LE(r.w, w) << w << "x" << h;
            EXPECT_LE(r.h, h) << w << "x" << h;
            const int next = factor + 1;
            EXPECT_TRUE(next * 200 > h || integer_width(next) > w) << w << "x" << h;
        }
    }
}

}  // namespace
}  // namespace host

namespace host {
namespace {

// Where the window goes: the saved client position comes back to the pixel,
// the frame always lies inside a display's usable area, and a first run is
// centred by the frame (not by the client area, which puts the title bar off
// the top of a full desktop).
TEST(WindowPlace, ComesBackWhereItWasFrameAndAllOnADisplayThatExists) {
    const Borders openbox{20, 1, 1, 1};
    const std::vector<Rect> laptop = {{0, 0, 1366, 768}};
    const std::vector<Rect> panel = {{0, 30, 1366, 738}};  // a panel along the top
    const std::vector<Rect> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    const std::vector<Rect> one = {{0, 0, 1920, 1080}};  // the second one unplugged
    const std::vector<Rect> tiny = {{0, 0, 300, 200}};
    const struct {
        const char* what;
        Size size;
        std::optional<Point> at;
        Borders frame;
        const std::vector<Rect>& displays;
        bool keep_4_3;
        Rect want;
    } cases[] = {
        {"first run: centred by the frame",
         {960, 720},
         {},
         openbox,
         laptop,
         true,
         {203, 33, 960, 720}},
        {"saved: exactly there",
         {960, 720},
         Point{203, 33},
         openbox,
         laptop,
         true,
         {203, 33, 960, 720}},
        {"partly off the right: moved in",
         {640, 480},
         Point{900, 100},
         openbox,
         laptop,
         false,
         {725, 100, 640, 480}},
        {"its title bar above the top: moved down",
         {640, 480},
         Point{100, 5},
         openbox,
         laptop,
         false,
         {100, 20, 640, 480}},
        {"8192 x 8192 far off: shrunk, on screen",
         {8192, 8192},
         Point{-1152, -924},
         openbox,
         laptop,
         false,
         {1, 20, 1364, 747}},
        {"too tall for under the panel: 4:3 kept",
         {960, 720},
         {},
         openbox,
         panel,
         true,
         {205, 50, 956, 717}},
        {"on the second display",
         {800, 600},
         Point{2000, 100},
         openbox,
         two,
         false,
         {2000, 100, 800, 600}},
        {"that display gone: centred on the first",
         {800, 600},
         Point{2000, 100},
         openbox,
         one,
         false,
         {560, 249, 800, 600}},
        {"no room even at the minimum: the title bar shows",
         {640, 480},
         {},
         openbox,
         tiny,
         true,
         {1, 20, 320, 240}},
        {"no window manager", {640, 480}, Point{10, 10}, {}, laptop, false, {10, 10, 640, 480}},
        {"no display known", {640, 480}, Point{-5000, 7}, openbox, {}, false, {-5000, 7, 640, 480}},
    };
    for (const auto& c : cases) {
        const Rect r = place_window(c.size, c.at, c.frame, c.displays, c.keep_4_3);
        EXPECT_EQ(r.x, c.want.x) << c.what;
        EXPECT_EQ(r.y, c.want.y) << c.what;
        EXPECT_EQ(r.w, c.want.w) << c.what;
        EXPECT_EQ(r.h, c.want.h) << c.what;
    }
}

TEST(WindowPlace, WhereItIsPutIsWhereItIsPutAgain) {
    // What one run saves, the next restores unchanged: no creep, from anywhere.
    const Borders openbox{20, 1, 1, 1};
    const std::vector<Rect> displays = {{0, 0, 1366, 768}, {1366, -200, 1920, 1080}};
    for (int y = -1500; y <= 2500; y += 97) {
        for (int x = -3000; x <= 4500; x += 131) {
            for (const Size size : {Size{640, 480}, Size{1600, 1200}, Size{8192, 300}}) {
                const Rect r = place_window(size, Point{x, y}, openbox, displays, false);
                const Rect again =
                    place_window({r.w, r.h}, Point{r.x, r.y}, openbox, displays, false);
                ASSERT_TRUE(r.x == again.x && r.y == again.y && r.w == again.w && r.h == again.h)
                    << x << "," << y << " " << size.w << "x" << size.h;
                // The frame inside one display's usable area.
                bool inside = false;
                for (const Rect& u : displays) {
                    inside = inside || (r.x - 1 >= u.x && r.y - 20 >= u.y &&
                                        r.x + r.w + 1 <= u.x + u.w && r.y + r.h + 1 <= u.y + u.h);
                }
                ASSERT_TRUE(inside) << x << "," << y << " " << size.w << "x" << size.h;
            }
        }
    }
}

}  // namespace
}  // namespace host

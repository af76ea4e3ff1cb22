/*
 * Checks the full-screen rotation and its lookup tables against results worked out by hand. The
 * fixture creates two guest buffers, builds the tables and fills source and destination with
 * different byte patterns, so the byte at a destination offset tells which source pixel was read
 * or that the old value was kept. A test that rotates more than once refills both buffers before
 * each run, since pixels without a source keep what was there.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "gfx/effects/rotation.h"
#include "gfx/video/video.h"
#include "tests/support/headless_machine.h"
#include "tests/support/guest_slack.h"

namespace {

using namespace gfx;

// Distinct neighbours everywhere, so a pixel read from the wrong place shows.
uint8_t source_byte(uint32_t offset) {
    // The shift binds tighter than the xor, so offset 320 gives 192 ^ 1 = 193. Without the high
    // byte mixed in, the pattern would repeat every 256 bytes.
    return static_cast<uint8_t>(offset * 7 ^ offset >> 8);
}
uint8_t old_byte(uint32_t offset) {
    return static_cast<uint8_t>(offset * 13 + 0x5A);
}

class Rotation : public testing_support::HeadlessMachine {
protected:
    void SetUp() override {
        HeadlessMachine::SetUp();
        ASSERT_EQ(create_screen(2), 0);
        testing_support::claim_slack(virtualscreen);
        testing_support::claim_slack(tempscreen);
        InitTables();
        image = virtualscreen;
        screen = tempscreen;
        fill();
    }
    // Whole segments, slack included, so a stray write past 63999 shows.
    void fill() {
        // The counter is 32 bits wide because a 16-bit one would wrap before reaching 0x10000 and
        // never stop.
        for (uint32_t i = 0; i < 0x10000; ++i) {
            image[static_cast<uint16_t>(i)] = static_cast<int8_t>(source_byte(i));
            screen[static_cast<uint16_t>(i)] = static_cast<int8_t>(old_byte(i));
        }
    }
    uint8_t at(far_ptr<int8_t> buffer, uint32_t offset) {
        return static_cast<uint8_t>(buffer[static_cast<uint16_t>(offset)]);
    }

    far_ptr<int8_t> image, screen;
};

TEST_F(Rotation, TablesHoldTheirTellingValues) {
    // The tables are not mirror images: sine is 25 at step 1 but -28 at step 255, and cosine is 0
    // at step 64 but -2 at step 192. Entries recomputed from exact sines would fail here.
    const struct {
        int i;
        int32_t cos, sin;
    } rows[] = {
        {0, 1024, 0},    {1, 1023, 25},    {32, 724, 723},   {64, 0, 1023},
        {128, -1023, 1}, {192, -2, -1023}, {244, 978, -300}, {255, 1023, -28},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(cosTab[r.i], r.cos) << r.i;
        EXPECT_EQ(sinTab[r.i], r.sin) << r.i;
    }
    // Only cosTab[0] reaches 1024.
    for (int i = 1; i < 256; ++i) {
        EXPECT_LT(std::abs(cosTab[i]), 1024) << i;
        EXPECT_LT(std::abs(sinTab[i]), 1024) << i;
    }
    // Row 103 starts at 32960, beyond a signed 16-bit entry, so the entries are compared as
    // unsigned.
    for (int i = 0; i < 200; ++i) EXPECT_EQ(static_cast<uint16_t>(yTab[i]), 320 * i) << i;
    EXPECT_EQ(static_cast<uint16_t>(yTab[199]), 63680);
    // Entry 63 is 1024, a factor of one once the product is shifted right by 10; entry 127 doubles
    // the source step and so halves the picture.
    for (int i = 0; i < 1010; ++i) EXPECT_EQ(scaleTab[i], 16 * (i + 1)) << i;
    EXPECT_EQ(scaleTab[63], 1024);
    EXPECT_EQ(scaleTab[1009], 16160);
}

TEST_F(Rotation, InitTablesAgainWritesTheSameValues) {
    const std::vector<int32_t> cos_before(std::begin(cosTab), std::end(cosTab));
    const std::vector<int32_t> sin_before(std::begin(sinTab), std::end(sinTab));
    InitTables();
    EXPECT_EQ(std::vector<int32_t>(std::begin(cosTab), std::end(cosTab)), cos_before);
    EXPECT_EQ(std::vector<int32_t>(std::begin(sinTab), std::end(sinTab)), sin_before);
}

// The source pixel (column, row) of each destination pixel, or none where the
// destination keeps its old value.
using Source = std::optional<std::pair<int, int>>;
int floor_half(int v) {
    // Division truncates toward zero, so negatives are rounded down by hand: -1 gives -(2 / 2) =
    // -1 and -2 gives -(3 / 2) = -1.
    return v >= 0 ? v / 2 : -((1 - v) / 2);
}

// Angle 255 selects table step 255 - 255 = 0, where cosine is exactly 1024 and sine 0, so only the
// scale moves pixels.
TEST_F(Rotation, UnturnedFramesCopyScaleAndKeepTheRest) {
    const struct {
        const char* name;
        int16_t angle, scale;
        std::function<Source(int, int)> source;
    } cases[] = {
        {"unit scale copies all but column 0 and row 0", 255, 63,
         [](int x, int y) -> Source {
             // Column 0 lies at -160 and row 0 at -100 from the centre, just outside the open
             // bounds for a source pixel.
             if (x == 0 || y == 0) return std::nullopt;
             return std::pair{x, y};
         }},
        {"scale 127 shows the picture at half size in the middle", 255, 127,
         [](int x, int y) -> Source {
             // Doubled distances must stay within 159 and 99, which leaves 79 columns and 49 rows
             // on either side of the centre.
             if (x < 81 || x > 239 || y < 51 || y > 149) return std::nullopt;
             return std::pair{2 * (x - 160) + 160, 2 * (y - 100) + 100};
         }},
        {"scale 31 doubles every source pixel, flooring across the centre", 255, 31,
         [](int x, int y) -> Source {
             return std::pair{floor_half(x - 160) + 160, floor_half(y - 100) + 100};
         }},
    };
    for (const auto& c : cases) {
        fill();
        RotateFullScreenImage(image, screen, c.angle, c.scale);
        int mismatches = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                const Source s = c.source(x, y);
                const uint32_t offset = y * 320 + x;
                const uint8_t expected =
                    s ? source_byte(s->second * 320 + s->first) : old_byte(offset);
                if (at(screen, offset) != expected && ++mismatches <= 5) {
                    ADD_FAILURE() << c.name << ": pixel (" << x << ", " << y << ")";
                }
            }
        }
        for (uint32_t offset = 64000; offset < 0x10000; ++offset) {
            ASSERT_EQ(at(screen, offset), old_byte(offset)) << c.name << ": slack " << offset;
        }
        for (uint32_t offset = 0; offset < 0x10000; ++offset) {
            ASSERT_EQ(at(image, offset), source_byte(offset)) << c.name << ": image is only read";
        }
    }
}

TEST_F(Rotation, ScaleThirtyOnePairsColumnsAcrossTheCentre) {
    RotateFullScreenImage(image, screen, 255, 31);
    // Row 120 is 20 below the centre and halves to 10, hence source row 110. Column 159 is -1 from
    // the centre and floors to -1; truncation would give 0 and read column 160 instead.
    const int row = 120, source_row = 110;
    EXPECT_EQ(at(screen, row * 320 + 158), source_byte(source_row * 320 + 159));
    EXPECT_EQ(at(screen, row * 320 + 159), source_byte(source_row * 320 + 159));
    EXPECT_EQ(at(screen, row * 320 + 160), source_byte(source_row * 320 + 160));
    EXPECT_EQ(at(screen, row * 320 + 161), source_byte(source_row * 320 + 160));
}

TEST_F(Rotation, QuarterTurnReadsBelowTheCentreForPixelsRightOfIt) {
    // angle 191 turns by table step 64: cos 0, sin 1023, just short of 1.0.
    RotateFullScreenImage(image, screen, 191, 63);
    // For (160, 150) the 49.95 is floored to 49 before it is subtracted, so the column is 160 - 49
    // = 111, not 110.
    const struct {
        int x, y, source_x, source_y;
    } points[] = {
        {210, 100, 160, 149},  // 50 × 1023 / 1024 is 49.95, floored
        {160, 150, 111, 100},
        {110, 100, 160, 50},  // −50 × 1023 / 1024 floors to −50
        {160, 100, 160, 100},
    };
    for (const auto& p : points) {
        EXPECT_EQ(at(screen, p.y * 320 + p.x), source_byte(p.source_y * 320 + p.source_x))
            << p.x << ", " << p.y;
    }
}

TEST_F(Rotation, AngleWrapsByItsLowEightBitsAndScaleIsClamped) {
    // The table step is the low byte of 255 - angle: 255 - (-1) = 256 gives 0, as angle 255 does.
    // Scales outside 0..1009 take the nearer bound.
    const struct {
        int16_t angle, scale, same_angle, same_scale;
    } cases[] = {
        {-1, 63, 255, 63},     {511, 63, 255, 63},    {256 + 100, 40, 100, 40},
        {-200, 200, 56, 200},  {32767, 63, 255, 63},  {-32768, 63, 0, 63},
        {255, -1, 255, 0},     {100, -32768, 100, 0}, {255, 1010, 255, 1009},
        {30, 32767, 30, 1009},
    };
    for (const auto& c : cases) {
        fill();
        RotateFullScreenImage(image, screen, c.same_angle, c.same_scale);
        std::vector<uint8_t> expected(0x10000);
        for (uint32_t i = 0; i < 0x10000; ++i) expected[i] = at(screen, i);

        fill();
        RotateFullScreenImage(image, screen, c.angle, c.scale);
        int mismatches = 0;
        for (uint32_t i = 0; i < 0x10000; ++i) {
            if (at(screen, i) != expected[i]) ++mismatches;
        }
        EXPECT_EQ(mismatches, 0) << "angle " << c.angle << " scale " << c.scale;
    }
}

}  // namespace

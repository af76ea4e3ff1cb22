/*
 * Checks the circular brush from its smallest step to the whole effect. carica loads an 8 by 10
 * block from virtualscreen into paint, copia writes paint to the frame, and brush_block gives the
 * block's corner for a radius and an angle. The tests share the fixture's two screens and the
 * global paint, and work out the expected bytes from 16-bit offsets. The last ones show that the
 * blocks cover every pixel, and so why brush() ends with the frame equal to the picture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gfx/effects/brush.h"
#include "gfx/video/video.h"
#include "tests/support/two_screens.h"

namespace {

using namespace gfx;

using testing_support::kSlack;
using testing_support::old_byte;
using testing_support::picture_byte;

// virtualscreen holds a picture, the frame something else; both segments'
// bytes past 63999 hold a sentinel.
class Brush : public testing_support::TwoScreens {
protected:
    // Every offset a block at (x, y) covers, in the order of its rows and columns.
    static std::vector<uint16_t> block(int x, int y) {
        std::vector<uint16_t> offsets;
        for (int r = 0; r < 10; ++r) {
            // The cast wraps the offset to 16 bits, as the brush does. A block at (10, -1) starts
            // at -310, which becomes 65226, and one at (0, 210) starts at 67200, which becomes
            // 1664, row 5 column 64.
            for (int q = 0; q < 8; ++q)
                offsets.push_back(static_cast<uint16_t>(320 * (y + r) + x + q));
        }
        return offsets;
    }
};

TEST_F(Brush, CaricaWidensBytesWithoutSign) {
    // 200 is above 127, so a load that treated the byte as signed would put -56 in paint.
    for (uint16_t i = 0; i < 64000; ++i) virtualscreen[i] = 200;
    carica(100, 50);
    for (const auto& row : paint) {
        for (int16_t v : row) EXPECT_EQ(v, 200);
    }
}

TEST_F(Brush, BlocksMoveByWrappedOffsetsAndSkipThoseOutsideTheBuffers) {
    const struct {
        const char* name;
        int16_t x, y;
    } cases[] = {
        {"inside the frame", 40, 30},
        {"last block wholly inside", 312, 190},
        {"past column 319: continues on the next row", 315, 5},
        {"left of column 0: ends the previous row", -18, 20},
        {"row 200 and beyond: offsets 64000 up are skipped", 147, 191},
        {"above row 0: wraps to the segment's top, past the buffers", 10, -1},
        {"far below: wraps round to the start of the buffers", 0, 210},
    };
    for (const auto& c : cases) {
        fill();
        // No picture byte or skipped pixel can give -1, so an entry that carica failed to write
        // stands out. Pixels at offsets of 64000 and up must be stored as 0.
        std::fill(&paint[0][0], &paint[0][0] + 80, int16_t{-1});
        carica(c.x, c.y);
        copia(c.x, c.y);
        const std::vector<uint16_t> offsets = block(c.x, c.y);
        for (size_t k = 0; k < offsets.size(); ++k) {
            const uint16_t o = offsets[k];
            EXPECT_EQ(paint[k / 8][k % 8], o < 64000 ? picture_byte(o) : 0)
                << c.name << ": block pixel " << k;
        }
        // The whole segment is compared, so a write to a wrong place is caught as well as a
        // missing one. The counter is 32 bits wide because a 16-bit one could never reach 0x10000.
        for (uint32_t o = 0; o < 0x10000; ++o) {
            const bool moved = o < 64000 && std::count(offsets.begin(), offsets.end(), o) != 0;
            const uint8_t expected = moved ? picture_byte(o) : o < 64000 ? old_byte(o) : kSlack;
            ASSERT_EQ(frame(o), expected) << c.name << ": offset " << o;
            ASSERT_EQ(static_cast<uint8_t>(virtualscreen[static_cast<uint16_t>(o)]),
                      o < 64000 ? picture_byte(o) : kSlack)
                << c.name << ": offset " << o;
        }
    }
}

TEST_F(Brush, CopiaWritesTheLowByteOfEachEntry) {
    // The entry is wider than a byte: 0x1FE is 510, and only its low byte 0xFE may reach the
    // frame. The two offsets checked are the first and the last pixel of the block.
    std::fill(&paint[0][0], &paint[0][0] + 80, int16_t{0x1FE});
    copia(0, 0);
    EXPECT_EQ(frame(0), 0xFE);
    EXPECT_EQ(frame(9 * 320 + 7), 0xFE);
}

TEST_F(Brush, BlocksLieOnCirclesOfWholeRadians) {
    // Radius 1: cos and sin of a whole non-zero radian truncate to 0.
    for (int16_t i = 0; i < 360; ++i) {
        const brush_position p = brush_block(1, i);
        EXPECT_EQ(p.x, i == 0 ? 161 : 160) << i;
        EXPECT_EQ(p.y, 100) << i;
    }
    for (int16_t raggio = 1; raggio < 180; ++raggio) {
        const brush_position p = brush_block(raggio, 0);
        EXPECT_EQ(p.x, 160 + raggio);
        EXPECT_EQ(p.y, 100);
    }
    // Angles are whole radians and the products are cut towards zero: 92 * cos 8 is about -13.4,
    // giving 160 - 13 = 147, and 92 * sin 8 is about 91.02, giving 191.
    EXPECT_EQ(brush_block(92, 8).x, 147);
    EXPECT_EQ(brush_block(92, 8).y, 191);
}

TEST_F(Brush, BlocksStayInsideTheFrameUpToRadius91) {
    const auto inside = [](brush_position p) {
        // A block is 8 wide and 10 high, so its corner may go no further than 320 - 8 = 312 and
        // 200 - 10 = 190.
        return p.x >= 0 && p.x <= 312 && p.y >= 0 && p.y <= 190;
    };
    for (int16_t raggio = 1; raggio <= 91; ++raggio) {
        for (int16_t i = 0; i < 360; ++i)
            ASSERT_TRUE(inside(brush_block(raggio, i))) << raggio << ", " << i;
    }
    // Shows that 91 is the exact limit: at radius 92, angle 8 already puts the corner on row 191.
    int outside = 0;
    for (int16_t i = 0; i < 360; ++i) outside += inside(brush_block(92, i)) ? 0 : 1;
    EXPECT_GT(outside, 0);

    int16_t low_x = 0, high_x = 0, low_y = 0, high_y = 0;
    for (int16_t raggio = 1; raggio < 180; ++raggio) {
        for (int16_t i = 0; i < 360; ++i) {
            const brush_position p = brush_block(raggio, i);
            low_x = std::min(low_x, p.x), high_x = std::max(high_x, p.x);
            low_y = std::min(low_y, p.y), high_y = std::max(high_y, p.y);
        }
    }
    // Only angle 0 gives a cosine of exactly 1, hence 160 + 179 = 339. Elsewhere the product stays
    // just under 179 and is cut to 178, which gives -18, -78 and 278.
    EXPECT_EQ(low_x, -18);
    EXPECT_EQ(high_x, 339);
    EXPECT_EQ(low_y, -78);
    EXPECT_EQ(high_y, 278);
}

TEST_F(Brush, EveryPixelOfTheFrameIsCoveredManyTimes) {
    // Sized for every 16-bit offset because blocks off the frame wrap; only the first 64000
    // counts, the visible pixels, are examined.
    std::vector<int> covered(0x10000);
    for (int16_t raggio = 1; raggio < 180; ++raggio) {
        for (int16_t i = 0; i < 360; ++i) {
            const brush_position p = brush_block(raggio, i);
            for (uint16_t o : block(p.x, p.y)) ++covered[o];
        }
    }
    EXPECT_GE(*std::min_element(covered.begin(), covered.begin() + 64000), 24);
}

TEST_F(Brush, LeavesTheFrameEqualToTheOffScreenPicture) {
    // The fixture starts the frame with other bytes than the picture, so equality afterwards means
    // that the brush reached every pixel. The bytes past 63999 must keep their sentinel in both
    // segments.
    EXPECT_EQ(brush(), 1);
    for (uint32_t o = 0; o < 0x10000; ++o) {
        ASSERT_EQ(frame(o), o < 64000 ? picture_byte(o) : kSlack) << o;
        ASSERT_EQ(static_cast<uint8_t>(virtualscreen[static_cast<uint16_t>(o)]),
                  o < 64000 ? picture_byte(o) : kSlack)
            << o;
    }
    // paint keeps the last block: radius 179, angle 359.
    const brush_position last = brush_block(179, 359);
    const std::vector<uint16_t> offsets = block(last.x, last.y);
    for (size_t k = 0; k < offsets.size(); ++k) {
        const uint16_t o = offsets[k];
        EXPECT_EQ(paint[k / 8][k % 8], o < 64000 ? picture_byte(o) : 0) << k;
    }
}

}  // namespace

/*
 * Checks the particle routines stelle, neve and pioggia through the star records they share and
 * the pixels they leave in guest memory. A call with star_first at 1 fills the records from
 * dos::rand and clears the flag; a call with it at 0 moves and draws whatever the records hold.
 * The tests replay the random sequence or place records by hand, then compare positions and pixels
 * with values worked out beforehand. stelle draws in the frame and erases as it goes, while neve
 * and pioggia draw in virtualscreen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "gfx/effects/particles.h"
#include "gfx/video/video.h"
#include "tests/support/headless_machine.h"
#include "tests/support/guest_slack.h"

namespace {

using namespace gfx;

// 65536 bytes, so 1536 more than a 64000-byte buffer; filling and scanning all of them exposes a
// write that lands past the picture.
constexpr uint32_t kSegmentBytes = 0x10000;

using Records = std::array<star, 900>;

// A copy by value, because an update changes stars in place and the tests still need the positions
// from before it.
Records records() {
    Records r;
    std::copy(std::begin(stars), std::end(stars), r.begin());
    return r;
}

// The 16-bit offset of a record's pixel, as putpixel forms it.
uint16_t offset_of(int16_t x, int16_t y) {
    // Unsigned arithmetic keeps the wrap well defined: row 159 and column 14656 give 50880 + 14656
    // = 65536, which becomes 0.
    return static_cast<uint16_t>(static_cast<uint16_t>(y) * 320u + static_cast<uint16_t>(x));
}

// The records and star_first are globals that outlive a test, so the fixture resets them on the
// way in and on the way out.
class Particles : public testing_support::HeadlessMachine {
protected:
    void SetUp() override {
        HeadlessMachine::SetUp();
        // virtualscreen has to exist before its slack is claimed and before offscreen() can point
        // into it.
        ASSERT_EQ(create_screen(1), 0);
        testing_support::claim_slack(virtualscreen);
        std::memset(frame(), 0, kSegmentBytes);
        std::memset(offscreen(), 0, kSegmentBytes);
        restart();
    }
    void TearDown() override {
        restart();
        HeadlessMachine::TearDown();
    }
    static void restart() {
        // With the flag at 1 the next call of a routine fills the records instead of moving them.
        star_first = 1;
        std::fill(std::begin(stars), std::end(stars), star{});
    }
    // Whole segments: the 64000-byte buffers and the slack after them.
    uint8_t* frame() { return machine->memory().data() + physicalscreen.linear(); }
    uint8_t* offscreen() { return machine->memory().data() + virtualscreen.linear(); }

    // Every record the same: the effect of one particle, whatever the order.
    static void fill_all(star s) {
        // The flag must be 0 here, or the next call would replace these records with random ones.
        std::fill(std::begin(stars), std::end(stars), s);
        star_first = 0;
    }
    // Every rain group the same: three records in consecutive rows from top.
    static void fill_groups(int16_t x, int16_t top, int16_t vel, int16_t color) {
        // i % 3 gives rows top, top + 1 and top + 2, the layout pioggia itself creates.
        for (int i = 0; i < 900; ++i) stars[i] = {x, static_cast<int16_t>(top + i % 3), vel, color};
        star_first = 0;
    }
    // Compares the 64000 bytes of a buffer with what the caller expects.
    static void expect_buffer(const uint8_t* actual, const std::vector<uint8_t>& expected,
                              const char* what) {
        // A failed ASSERT in this helper ends the helper, not the test that called it.
        for (uint32_t o = 0; o < kScreenBytes; ++o) {
            ASSERT_EQ(actual[o], expected[o]) << what << " at offset " << o;
        }
    }
};

// Speed and colour are picked together by a single rand call, so they are compared as a pair.
struct Kind {
    int16_t vel, color;
};

// Runs each routine from a known seed, then reseeds and repeats the expected rand calls to predict
// every record.
TEST_F(Particles, FirstCallOnlyFillsTheRecords) {
    const struct {
        const char* name;
        void (*routine)();
        int group;  // records per rand triple
        // A row is rand() % rows + first_row: 0 to 198 for stars, 40 to 149 for snow and for the
        // top drop of a rain group.
        int16_t rows, first_row;
        std::vector<Kind> kinds;
    } cases[] = {
        {"stelle", stelle, 1, 199, 0, {{2, 86}, {4, 129}, {6, 215}, {0, 37}}},
        {"neve", neve, 1, 110, 40, {{2, 107}, {4, 73}, {6, 107}}},
        {"pioggia", pioggia, 3, 110, 40, {{4, 53}, {10, 54}, {14, 58}}},
    };
    for (const auto& c : cases) {
        // The previous case left star_first at 0, which would turn this call into an update.
        restart();
        // 0x5A is 90, which is neither the erasing 0 nor a colour in the table, so a drawn or
        // erased pixel would show.
        std::memset(frame(), 0x5A, kSegmentBytes);
        std::memset(offscreen(), 0x5A, kSegmentBytes);
        dos::srand(99);
        c.routine();
        // Taken right after the routine and compared once the replay is done: the two agree if the
        // routine made as many calls as the replay, 2700 for stars and snow and 900 for rain.
        const int16_t next = dos::rand();
        EXPECT_EQ(star_first, 0) << c.name;
        EXPECT_TRUE(std::all_of(frame(), frame() + kSegmentBytes, [](uint8_t b) {
            return b == 0x5A;
        })) << c.name;
        EXPECT_TRUE(std::all_of(offscreen(), offscreen() + kSegmentBytes, [](uint8_t b) {
            return b == 0x5A;
        })) << c.name;

        // Column, row, kind, in that order, for each record or group.
        dos::srand(99);
        for (int i = 0; i < 900; i += c.group) {
            const int16_t x = static_cast<int16_t>(dos::rand() % 320);
            const int16_t y = static_cast<int16_t>(dos::rand() % c.rows + c.first_row);
            const Kind k =
                c.kinds[static_cast<size_t>(dos::rand() % static_cast<int>(c.kinds.size()))];
            // A rain group spends one triple on three records, which share column, speed and
            // colour and differ by one row.
            for (int j = 0; j < c.group; ++j) {
                const star& s = stars[i + j];
                ASSERT_EQ(s.x, x) << c.name << " record " << i + j;
                ASSERT_EQ(s.y, y + j) << c.name << " record " << i + j;
                ASSERT_EQ(s.vel, k.vel) << c.name << " record " << i + j;
                ASSERT_EQ(s.color, k.color) << c.name << " record " << i + j;
            }
        }
        EXPECT_EQ(next, dos::rand()) << c.name << ": no calls of rand beyond the records'";
    }
}

// The flag is common to the three routines, so switching from one to another keeps the old records
// until it is set again.
TEST_F(Particles, AFreshStartNeedsStarFirstSetAgain) {
    dos::srand(3);
    neve();
    const Records snow = records();
    pioggia();  // an update of the snow records, not a rain initialisation
    // One column to the right is the drift of an update; a filling call would have drawn a new
    // random column.
    EXPECT_EQ(stars[0].x, snow[0].x + 1);
    star_first = 1;
    pioggia();
    EXPECT_EQ(star_first, 0);
    EXPECT_EQ(stars[1].x, stars[0].x);
    EXPECT_EQ(stars[1].y, stars[0].y + 1);
}

// The first call fills and the second moves. The expected picture is built by repeating the
// erasures and draws in record order, since a later record may erase an earlier one's new pixel.
TEST_F(Particles, StarsEraseEveryInitialPositionThenMoveAndDrawEachOnce) {
    dos::srand(11);
    stelle();
    const Records before = records();
    // A background other than 0 makes the erased pixels visible.
    std::memset(frame(), 0xEE, kSegmentBytes);
    stelle();

    std::vector<uint8_t> expected(kScreenBytes, 0xEE);
    for (int i = 0; i < 900; ++i) {
        const star &b = before[i], &s = stars[i];
        const int moved = b.x - b.vel;
        // Column 0 already counts as gone: 4 − 4 = 0 restarts at 319, while 7 − 6 = 1 stays.
        ASSERT_EQ(s.x, moved <= 0 ? 319 : moved) << i;
        ASSERT_EQ(s.y, b.y) << i;
        // Erased whether or not anything was drawn there; redrawn before the next record.
        expected[offset_of(b.x, b.y)] = 0;
        expected[offset_of(s.x, s.y)] = static_cast<uint8_t>(s.color);
    }
    expect_buffer(frame(), expected, "frame");
    EXPECT_TRUE(
        std::all_of(offscreen(), offscreen() + kSegmentBytes, [](uint8_t b) { return b == 0; }));
}

// Filled rows end at 149 and the top speed is 6, so row 155 is the lowest reached here; the
// restart at row 160 is met in SnowRows.
TEST_F(Particles, SnowFallsAndDriftsEachFlakeOnce) {
    dos::srand(12);
    neve();
    const Records before = records();
    neve();

    std::vector<uint8_t> expected(kScreenBytes, 0);
    for (int i = 0; i < 900; ++i) {
        const star &b = before[i], &s = stars[i];
        const int fallen = b.y + b.vel;
        ASSERT_EQ(s.y, fallen >= 160 ? 40 : fallen) << i;
        ASSERT_EQ(s.x, b.x + 1) << i;
        // Colour 107 is expected for each flake, even one whose record says 73.
        expected[offset_of(b.x, s.y)] = 107;  // drawn before the drift
    }
    expect_buffer(offscreen(), expected, "virtualscreen");
    EXPECT_TRUE(std::all_of(frame(), frame() + kSegmentBytes, [](uint8_t b) { return b == 0; }));
}

TEST_F(Particles, RainFallsAndDriftsEachDropOnce) {
    dos::srand(13);
    pioggia();
    const Records before = records();
    pioggia();

    std::vector<uint8_t> expected(kScreenBytes, 0);
    for (int i = 0; i < 900; ++i) {
        // The first record of the group decides the restart for all three, so they stay in
        // consecutive rows.
        const star& top = before[i - i % 3];
        const star &b = before[i], &s = stars[i];
        const bool restart = top.y + top.vel >= 165;
        // A restart sets the rows to 30, 31 and 32 and the speed is still added: a top drop at 151
        // with speed 14 reaches 165 and lands on 30 + 14 = 44.
        ASSERT_EQ(s.y, (restart ? 30 + i % 3 : b.y) + b.vel) << i;
        ASSERT_EQ(s.x, b.x + 1) << i;
        expected[offset_of(b.x, s.y)] = static_cast<uint8_t>(s.color);
    }
    expect_buffer(offscreen(), expected, "virtualscreen");
}

// stelle uses each record's own colour, so flakes of colour 73, which neve draws as 107, now
// appear as 73.
TEST_F(Particles, StarsAfterSnowMoveTheSnowRecordsInTheirColours) {
    dos::srand(14);
    neve();
    const Records before = records();
    stelle();
    EXPECT_EQ(star_first, 0);

    std::vector<uint8_t> expected(kScreenBytes, 0);
    for (int i = 0; i < 900; ++i) {
        const star &b = before[i], &s = stars[i];
        const int moved = b.x - b.vel;
        ASSERT_EQ(s.x, moved <= 0 ? 319 : moved) << i;
        ASSERT_EQ(s.y, b.y) << i;
        ASSERT_TRUE(s.color == 107 || s.color == 73) << i;
        expected[offset_of(b.x, b.y)] = 0;
        expected[offset_of(s.x, s.y)] = static_cast<uint8_t>(s.color);
    }
    expect_buffer(frame(), expected, "frame");
    // Makes sure this seed really yields a visible pixel of 73, without which the comparison above
    // would not tell the two colours apart.
    EXPECT_NE(std::find(frame(), frame() + kScreenBytes, 73), frame() + kScreenBytes);
    EXPECT_TRUE(
        std::all_of(offscreen(), offscreen() + kSegmentBytes, [](uint8_t b) { return b == 0; }));
}

// All 900 records are equal, so they repeat the same erase and draw, and the final picture is that
// of one star. Two updates follow a star through the left edge: from column 3 at speed 2 it goes
// to 1, then −1 restarts it at 319.
TEST_F(Particles, StarColumns) {
    const struct {
        int16_t x, vel, color;
        int16_t first, second;  // columns after one and two updates
    } cases[] = {
        {2, 2, 86, 319, 317},  // 0 is not above 0
        {3, 2, 86, 1, 319},    {7, 6, 215, 1, 319},
        {6, 6, 215, 319, 313}, {0, 0, 37, 319, 319},    // a still star starting in column 0
        {1, 0, 37, 1, 1},      {5, 4, 0x7F81, 1, 319},  // only the low byte is drawn
    };
    constexpr int16_t row = 100;
    for (const auto& c : cases) {
        std::memset(frame(), 0xEE, kSegmentBytes);
        fill_all({c.x, row, c.vel, c.color});
        const uint8_t* line = frame() + row * 320;
        const auto colour = static_cast<uint8_t>(c.color);

        stelle();
        EXPECT_EQ(stars[899].x, c.first) << c.x << " speed " << c.vel;
        EXPECT_EQ(line[c.first], colour) << c.x << " speed " << c.vel;
        // A star that stays in its column is redrawn over its own erasure, so the pixel holds the
        // colour and not 0.
        if (c.x != c.first) {
            EXPECT_EQ(line[c.x], 0) << c.x << " speed " << c.vel;
        }

        stelle();
        EXPECT_EQ(stars[899].x, c.second) << c.x << " speed " << c.vel;
        EXPECT_EQ(line[c.second], colour) << c.x << " speed " << c.vel;
        if (c.first != c.second) {
            EXPECT_EQ(line[c.first], 0) << c.x << " speed " << c.vel;
        }
        // Counts every changed byte of the segment: start, first and second columns make three, a
        // star resting at 319 after its restart makes two, and one that never moves makes one.
        EXPECT_EQ(
            std::count_if(frame(), frame() + kSegmentBytes, [](uint8_t b) { return b != 0xEE; }),
            c.x == c.first        ? 1
            : c.first == c.second ? 2
                                  : 3)
            << c.x << " speed " << c.vel;
    }
}

// Fixes the order as erase, move and draw for one record before the next. With the star at 10
// first, its new pixel at 8 is wiped by the second star; with the order swapped, both new pixels
// survive.
TEST_F(Particles, LaterStarsEraseOverEarlierOnes) {
    const struct {
        star first, second;
        uint8_t at8, at6;
    } cases[] = {
        {{10, 5, 2, 86},
         {8, 5, 2, 129},
         0,
         129},  // the second star erases the first one's new pixel
        {{8, 5, 2, 86}, {10, 5, 2, 129}, 129, 86},
    };
    for (const auto& c : cases) {
        std::memset(frame(), 0xEE, kSegmentBytes);
        fill_all({319, 198, 0, 0xEE});  // the others stay put on a pixel of the background
        // Placed after fill_all, which overwrites the whole array.
        stars[0] = c.first;
        stars[1] = c.second;
        stelle();
        EXPECT_EQ(frame()[5 * 320 + 8], c.at8);
        EXPECT_EQ(frame()[5 * 320 + 6], c.at6);
        EXPECT_EQ(frame()[5 * 320 + 10], 0);
    }
}

// Row 159 is the last one drawn: 157 + 2 stays there, while 158 + 2 = 160 restarts at exactly 40,
// without the speed added.
TEST_F(Particles, SnowRows) {
    const struct {
        int16_t y, vel, color;
        int16_t drawn;
    } cases[] = {
        {157, 2, 107, 159}, {158, 2, 107, 40}, {150, 6, 107, 156}, {154, 6, 107, 40},
        {40, 4, 73, 44},    {155, 4, 73, 159}, {156, 4, 73, 40},
    };
    constexpr int16_t column = 10;
    for (const auto& c : cases) {
        std::memset(offscreen(), 0, kSegmentBytes);
        fill_all({column, c.y, c.vel, c.color});
        neve();
        EXPECT_EQ(stars[899].y, c.drawn) << c.y << " speed " << c.vel;
        EXPECT_EQ(stars[899].x, column + 1) << c.y << " speed " << c.vel;
        EXPECT_EQ(offscreen()[offset_of(column, c.drawn)], 107) << c.y << " speed " << c.vel;
        // One byte differs from 0, so the 900 equal flakes hit a single pixel and nothing else in
        // the segment.
        EXPECT_EQ(std::count(offscreen(), offscreen() + kSegmentBytes, 0), kSegmentBytes - 1);
    }
}

// The limit applies to the top drop after its fall, so the two below it may reach rows 165 and
// 166. Colour 0x1234 is drawn as its low byte, 0x34.
TEST_F(Particles, RainRows) {
    const struct {
        int16_t top, vel, color;
        int16_t drawn_top;
    } cases[] = {
        {150, 14, 58, 164},  // 164 is below 165: no restart, drawn down to row 166
        {151, 14, 58, 44},  {160, 4, 53, 164}, {161, 4, 53, 34},
        {154, 10, 54, 164}, {155, 10, 54, 40}, {40, 4, 0x1234, 44},
    };
    constexpr int16_t column = 20;
    for (const auto& c : cases) {
        std::memset(offscreen(), 0, kSegmentBytes);
        fill_groups(column, c.top, c.vel, c.color);
        pioggia();
        for (int j = 0; j < 3; ++j) {
            // Record 897 is 3 × 299, the first of the last group.
            EXPECT_EQ(stars[897 + j].y, c.drawn_top + j) << c.top << " speed " << c.vel;
            EXPECT_EQ(stars[897 + j].x, column + 1) << c.top << " speed " << c.vel;
            EXPECT_EQ(offscreen()[offset_of(column, static_cast<int16_t>(c.drawn_top + j))],
                      static_cast<uint8_t>(c.color))
                << c.top << " speed " << c.vel << " pixel " << j;
        }
        EXPECT_EQ(std::count(offscreen(), offscreen() + kSegmentBytes, 0), kSegmentBytes - 3);
    }
}

// What drifts past the buffer's end is not drawn; offsets wrap in 16 bits, and
// what wraps back below 64000 is drawn there.
TEST_F(Particles, DriftPastTheBufferEndDrawsNothingThere) {
    struct Case {
        const char* name;
        void (*routine)();
        star record;  // all 900, or every rain group's first
        std::vector<uint16_t> drawn;
        int16_t next_x;
    };
    // Snow falls to row 159, which starts at 50880: column 13119 gives 63999, the last pixel, and
    // 13120 gives 64000, not drawn. Column 32767 gives 83647, which wraps to 18111. Rain at row
    // 164 starts at 52480, so column 11200 puts its top drop at 63680 and the other two at 64000
    // and 64320, past the end.
    const Case cases[] = {
        {"snow", neve, {13119, 157, 2, 107}, {63999}, 13120},
        {"snow", neve, {13120, 157, 2, 107}, {}, 13121},
        {"snow", neve, {14655, 157, 2, 107}, {}, 14656},
        {"snow", neve, {14656, 157, 2, 107}, {0}, 14657},
        {"snow", neve, {32767, 157, 2, 107}, {18111}, -32768},
        {"rain", pioggia, {11200, 150, 14, 58}, {63680}, 11201},
        {"rain", pioggia, {11520, 150, 14, 58}, {}, 11521},
        {"stars", stelle, {13125, 159, 4, 73}, {}, 13121},
        {"stars", stelle, {13122, 159, 4, 73}, {63998}, 13118},
    };
    for (const auto& c : cases) {
        const bool on_frame = c.routine == stelle;
        uint8_t* buffer = on_frame ? frame() : offscreen();
        std::memset(buffer, 0xEE, kSegmentBytes);
        // Rain needs its three-row groups; the case's record supplies the top row.
        if (c.routine == pioggia) {
            fill_groups(c.record.x, c.record.y, c.record.vel, c.record.color);
        } else {
            fill_all(c.record);
        }
        c.routine();
        EXPECT_EQ(stars[0].x, c.next_x) << c.name << " from column " << c.record.x;
        // Goes through the slack too, where a star's erasure at an old offset such as 64002 would
        // leave 0 instead of 0xEE.
        for (uint32_t o = 0; o < kSegmentBytes; ++o) {
            const bool drawn = std::find(c.drawn.begin(), c.drawn.end(), o) != c.drawn.end();
            const uint8_t expected = drawn ? static_cast<uint8_t>(c.record.color) : 0xEE;
            ASSERT_EQ(buffer[o], expected)
                << c.name << " from column " << c.record.x << ", offset " << o;
        }
    }
}

}  // namespace

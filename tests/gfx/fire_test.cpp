#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "gfx/effects/fire.h"
#include "gfx/video/video.h"
#include "tests/support/headless_machine.h"
#include "tests/support/guest_slack.h"

namespace {

using namespace gfx;

constexpr uint32_t kSegmentBytes = 0x10000;
constexpr uint16_t kFirstSeed = 64000, kSecondSeed = 64320, kFieldEnd = 64640;

class Fire : public testing_support::HeadlessMachine {
protected:
    void SetUp() override {
        HeadlessMachine::SetUp();
        ASSERT_EQ(create_screen(1), 0);
        testing_support::claim_slack(virtualscreen);
        FIRE_HEIGHT = 1;
        MAX_HEIGHT = 128;
        std::memset(field(), 0, kSegmentBytes);
    }
    void TearDown() override {
        FIRE_HEIGHT = 1;
        MAX_HEIGHT = 128;
        HeadlessMachine::TearDown();
    }
    // The whole segment of virtualscreen, fire field and slack.
    uint8_t* field() { return machine->memory().data() + virtualscreen.linear(); }
};

struct Pass {
    const char* name;
    void (*run)();
};
constexpr Pass kPasses[] = {{"low", move_firebasso}, {"high", move_firealto}};

TEST_F(Fire, PaletteRamp) {
    std::fill(std::begin(firepal), std::end(firepal), PAL{-1, -1, -1});
    generate_fire_palette(firepal);
    const struct {
        int index;
        int8_t r, g, b;
    } cases[] = {
        {0, 0, 0, 0},     {1, 0, 0, 0},     {127, 63, 0, 0},   {128, 63, 0, 0},
        {191, 63, 63, 0}, {192, 63, 63, 0}, {254, 63, 63, 62}, {255, 63, 63, 63},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(firepal[c.index].r, c.r) << c.index;
        EXPECT_EQ(firepal[c.index].g, c.g) << c.index;
        EXPECT_EQ(firepal[c.index].b, c.b) << c.index;
    }
    for (int i = 0; i < 256; ++i) {
        EXPECT_TRUE(firepal[i].r >= 0 && firepal[i].g >= 0 && firepal[i].b >= 0)
            << "entry " << i << " left unwritten";
    }
}

TEST_F(Fire, AveragedHeatIsCooledOrHeated) {
    // The pixel at column 10 of row 100, fed by its right neighbour and the three below.
    constexpr uint16_t p = 100 * 320 + 10;
    constexpr uint16_t neighbours[4] = {p + 1, p + 319, p + 320, p + 321};
    const struct {
        uint8_t n[4];
        int8_t fire_height;
        uint8_t max_height;
        uint8_t low, high;
    } cases[] = {
        {{0, 0, 0, 0}, 1, 128, 1, 1},  // a zero average is heated, not cooled
        {{127, 127, 127, 127}, 1, 128, 126, 127},
        {{128, 128, 128, 128}, 1, 128, 129, 129},
        {{219, 219, 219, 219}, 1, 128, 220, 220},
        {{220, 220, 220, 220}, 1, 128, 220, 220},
        {{255, 255, 255, 255}, 1, 128, 255, 255},  // 1020 fits the 16-bit sum
        {{1, 2, 3, 4}, 1, 128, 1, 2},              // 10 >> 2
        {{255, 255, 255, 254}, 1, 128, 254, 254},  // 1019 >> 2
        {{127, 127, 127, 127}, 3, 128, 124, 127},  // 3 >> 2 is 0
        {{127, 127, 127, 127}, 4, 128, 123, 126},
        {{3, 3, 3, 3}, 5, 128, 254, 2},  // 3 − 5 wraps to 254
        {{219, 219, 219, 219}, 4, 128, 223, 223},
        {{127, 127, 127, 127}, -4, 128, 131, 128},  // -4 >> 2 is -1: the high fire heats
        {{127, 127, 127, 127}, -1, 128, 128, 128},  // so is -1 >> 2, shifted, not divided
        {{5, 5, 5, 5}, 1, 0, 6, 6},
        {{200, 200, 200, 200}, 1, 255, 199, 200},
    };
    for (const auto& c : cases) {
        for (const Pass& pass : kPasses) {
            std::memset(field(), 0, kFieldEnd);
            for (int i = 0; i < 4; ++i) field()[neighbours[i]] = c.n[i];
            FIRE_HEIGHT = c.fire_height;
            MAX_HEIGHT = c.max_height;
            pass.run();
            const int expected = pass.run == move_firebasso ? c.low : c.high;
            EXPECT_EQ(field()[p], expected)
                << pass.name << " fire, neighbours " << int{c.n[0]} << " " << int{c.n[1]} << " "
                << int{c.n[2]} << " " << int{c.n[3]} << ", FIRE_HEIGHT " << int{c.fire_height};
        }
    }
}

TEST_F(Fire, NeighboursAreTakenByLinearOffset) {
    // One hot byte (200) in a cold field: the pixels that read it average 50 and
    // cool to 49, every other visible pixel heats from 0 to 1.
    const struct {
        uint16_t hot;
        std::vector<uint16_t> readers;
    } cases[] = {
        {kSecondSeed, {63999}},  // the last pixel's lower-right neighbour
        {kSecondSeed + 1, {}},
        {kFieldEnd - 1, {}},
        {kFirstSeed, {63679, 63680, 63681, 63999}},
        {32000, {31679, 31680, 31681, 31999}},  // rows 98 and 99 reach it from their last column
        {319, {0, 318}},                        // column 0 reads the last pixel of its own row
    };
    for (const auto& c : cases) {
        std::memset(field(), 0, kFieldEnd);
        field()[c.hot] = 200;
        move_firebasso();
        for (uint32_t o = 0; o < kFirstSeed; ++o) {
            const bool reads = std::find(c.readers.begin(), c.readers.end(), o) != c.readers.end();
            const int expected = reads ? 49 : 1;
            ASSERT_EQ(field()[o], expected) << "hot byte " << c.hot << ", pixel " << o;
        }
    }
}

TEST_F(Fire, PassInPlaceEqualsPassOverACopy) {
    // Every pixel must come out as if computed from the field before the pass.
    // Pixels worked out on their own, in a field that holds only their four
    // neighbours, must match the same pixels of the pass over the whole field.
    std::mt19937 gen(5);
    std::vector<uint16_t> samples = {0, 1, 318, 319, 320, 639, 31999, 32000, 63680, 63998, 63999};
    for (int i = 0; i < 64; ++i) samples.push_back(static_cast<uint16_t>(gen() % 64000));

    for (const Pass& pass : kPasses) {
        for (uint32_t o = 0; o < kSegmentBytes; ++o) field()[o] = static_cast<uint8_t>(gen());
        const std::vector<uint8_t> before(field(), field() + kSegmentBytes);

        pass.run();
        const std::vector<uint8_t> whole(field(), field() + kSegmentBytes);
        EXPECT_TRUE(
            std::equal(whole.begin() + kFirstSeed, whole.end(), before.begin() + kFirstSeed))
            << pass.name << ": the seed rows and what follows them are only read";

        std::memset(field(), 0, kSegmentBytes);
        for (uint16_t p : samples) {
            for (int d : {1, 319, 320, 321}) field()[p + d] = before[p + d];
        }
        pass.run();
        for (uint16_t p : samples)
            EXPECT_EQ(field()[p], whole[p]) << pass.name << " fire, pixel " << p;
    }
}

TEST_F(Fire, UpdateLastLinesDrawsSeedsColumnByColumn) {
    std::memset(field(), 0xAB, kSegmentBytes);
    dos::srand(7);
    update_last_lines();
    const int16_t after = dos::rand();

    dos::srand(7);
    for (uint16_t x = 0; x < 320; ++x) {
        ASSERT_EQ(field()[kFirstSeed + x], dos::rand() % 256) << x;
        ASSERT_EQ(field()[kSecondSeed + x], dos::rand() % 100 + 1) << x;
    }
    EXPECT_EQ(after, dos::rand()) << "640 calls of rand, no more";
    for (uint32_t o = 0; o < kSegmentBytes; ++o) {
        if (o < kFirstSeed || o >= kFieldEnd) {
            ASSERT_EQ(field()[o], 0xAB) << o;
        }
    }
}

TEST_F(Fire, SeedRowRanges) {
    int first_min = 255, first_max = 0, second_min = 255, second_max = 0;
    for (int call = 0; call < 50; ++call) {
        update_last_lines();
        for (int x = 0; x < 320; ++x) {
            first_min = std::min<int>(first_min, field()[kFirstSeed + x]);
            first_max = std::max<int>(first_max, field()[kFirstSeed + x]);
            second_min = std::min<int>(second_min, field()[kSecondSeed + x]);
            second_max = std::max<int>(second_max, field()[kSecondSeed + x]);
        }
    }
    EXPECT_EQ(first_min, 0);
    EXPECT_EQ(first_max, 255);
    EXPECT_EQ(second_min, 1);  // never 0
    EXPECT_EQ(second_max, 100);
}

}  // namespace

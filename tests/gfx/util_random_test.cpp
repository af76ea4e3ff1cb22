#include <gtest/gtest.h>

#include <vector>

#include "gfx/util/random.h"
#include "pc/dos.h"
#include "tests/support/headless_machine.h"

namespace {

class RandomHelpers : public testing_support::HeadlessMachine {
protected:
    static std::vector<int16_t> draws(int n) {
        std::vector<int16_t> v;
        for (int i = 0; i < n; ++i) v.push_back(gfx::random(1000));
        return v;
    }
};

TEST_F(RandomHelpers, RandomStaysBelowItsBound) {
    const struct {
        int16_t num, lowest, highest;
    } cases[] = {{1, 0, 0},    {0, 0, 0},         {320, 0, 319},
                 {-10, -9, 0}, {32767, 0, 32766}, {-32768, -32767, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "num " << c.num);
        int16_t lo = INT16_MAX, hi = INT16_MIN;
        for (int i = 0; i < 20000; ++i) {
            const int16_t r = gfx::random(c.num);
            lo = std::min(lo, r);
            hi = std::max(hi, r);
        }
        EXPECT_GE(lo, c.lowest);
        EXPECT_LE(hi, c.highest);
        // Both ends are drawn: the whole range is used.
        if (c.num > -1000 && c.num < 1000) {
            EXPECT_EQ(lo, c.lowest);
            EXPECT_EQ(hi, c.highest);
        }
    }
}

TEST_F(RandomHelpers, RandomScalesTheGeneratorsDraw) {
    // r × num ÷ 32768, truncated toward zero: the same draw scaled for each bound.
    for (const int16_t num : {320, -10, 7}) {
        dos::srand(99);
        std::vector<int32_t> raw;
        for (int i = 0; i < 100; ++i) raw.push_back(dos::rand());
        dos::srand(99);
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(gfx::random(num), raw[i] * num / 32768) << num << " draw " << i;
    }
}

TEST_F(RandomHelpers, RandomizeSeedsFromTheSecond) {
    host.virtual_clock().advance(100'000'000);  // 0.1 s into a second
    gfx::randomize();
    const std::vector<int16_t> first = draws(20);

    host.virtual_clock().advance(800'000'000);  // 0.9 s: the same second
    gfx::randomize();
    EXPECT_EQ(draws(20), first);

    host.virtual_clock().advance(200'000'000);  // 1.1 s: the next second
    gfx::randomize();
    const std::vector<int16_t> next = draws(20);
    EXPECT_NE(next, first);

    // The seed is the time's low 16 bits: 65536 seconds later gives the same sequence again.
    host.virtual_clock().advance(65536ull * 1'000'000'000);
    gfx::randomize();
    EXPECT_EQ(draws(20), next);
}

TEST_F(RandomHelpers, RandomizeKeepsSeedingPast2038) {
    // Calendar seconds past 2^31 - 1: time() wraps, so the seed is still the low 16 bits.
    const struct {
        int64_t seconds;
        int32_t time;
        uint16_t seed;
    } cases[] = {
        {(int64_t{1} << 31) + 100, INT32_MIN + 100, 100},
        {(int64_t{1} << 32) + 7, 7, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "second " << c.seconds);
        host.virtual_clock() = pc::VirtualClock(c.seconds);
        EXPECT_EQ(dos::time(), c.time);
        dos::srand(c.seed);
        const std::vector<int16_t> expected = draws(20);
        gfx::randomize();
        EXPECT_EQ(draws(20), expected);
    }
}

}  // namespace

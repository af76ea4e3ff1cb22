// The ring the sound device plays from: order kept across the wrap, the
// oldest given way past the capacity, running dry said until the next push.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "host/sdl2/sample_queue.h"

namespace {

std::vector<int16_t> counting(int16_t from, size_t count) {
    std::vector<int16_t> v(count);
    std::iota(v.begin(), v.end(), from);
    return v;
}

std::vector<int16_t> pulled(host::SampleQueue& q, size_t count) {
    std::vector<int16_t> out(count, -1);
    out.resize(q.pull(out.data(), count));
    return out;
}

TEST(SampleQueue, KeepsOrderAcrossTheWrap) {
    host::SampleQueue q(8);
    for (int16_t round = 0; round < 5; ++round) {  // the ring's ends move round it
        const auto in = counting(int16_t(round * 10), 5);
        q.push(in.data(), in.size());
        EXPECT_EQ(q.size(), 5u);
        EXPECT_EQ(pulled(q, 3), counting(int16_t(round * 10), 3));
        EXPECT_EQ(pulled(q, 2), counting(int16_t(round * 10 + 3), 2));
        EXPECT_FALSE(q.ran_dry());
    }
}

TEST(SampleQueue, PastTheCapacityTheOldestGiveWay) {
    const struct Case {
        const char* name;
        std::vector<size_t> pushes;  // counts, each counting on from the last
        std::vector<int16_t> left;
    } cases[] = {
        {"one push too many", {10}, counting(2, 8)},
        {"two pushes", {6, 4}, counting(2, 8)},
        {"exactly full", {3, 5}, counting(0, 8)},
    };
    for (const Case& c : cases) {
        host::SampleQueue q(8);
        int16_t next = 0;
        for (const size_t n : c.pushes) {
            const auto in = counting(next, n);
            q.push(in.data(), n);
            next = int16_t(next + n);
        }
        EXPECT_EQ(pulled(q, 100), c.left) << c.name;
    }
}

TEST(SampleQueue, RunningDryIsSaidUntilTheNextPush) {
    host::SampleQueue q(8);
    const auto in = counting(1, 3);
    q.push(in.data(), in.size());
    EXPECT_EQ(pulled(q, 5), in);  // fewer than asked
    EXPECT_TRUE(q.ran_dry());
    EXPECT_TRUE(pulled(q, 1).empty());
    q.push(in.data(), in.size());
    EXPECT_FALSE(q.ran_dry());
    q.clear();
    EXPECT_EQ(q.size(), 0u);
    EXPECT_TRUE(pulled(q, 2).empty());
}

}  // namespace

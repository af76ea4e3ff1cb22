// Block moves and fills give what memcpy and memset give, on both sides of the
// size from which string moves take over, and touch no byte beside the block.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/simd/block_move.h"

namespace {

// Bytes kept on each side of the target block, so that a write too early or too far lands inside
// the vector and shows up in the comparison.
constexpr size_t kGuard = 64;

struct Case {
    size_t bytes, to_offset, from_offset;
};

// The sizes include zero, which must change nothing, and the last size below kStringMoveFrom. The
// offsets shift source and target separately, so the two are not always aligned alike.
const Case kCases[] = {
    {0, 0, 0},    {1, 0, 0},     {63, 3, 5},     {gfx::simd::kStringMoveFrom - 1, 0, 0},
    {1280, 0, 0}, {1281, 1, 7},  {1600, 16, 48}, {2111, 0, 0},
    {2112, 5, 0}, {4101, 0, 33}, {64000, 0, 0},  {64000, 17, 3},
};

// Repeatable filler bytes. They come from bits 16 to 23 because the lowest bits of such a
// generator repeat after very few steps.
std::vector<uint8_t> pattern(size_t bytes, uint32_t seed) {
    std::vector<uint8_t> v(bytes);
    for (auto& b : v) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return v;
}

TEST(BlockMove, MovesExactlyTheBlock) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message()
                     << c.bytes << " bytes, offsets " << c.to_offset << "/" << c.from_offset);
        const auto from = pattern(c.bytes + c.from_offset + kGuard, 1);
        // A different seed makes the old target differ from the source, so a byte left unmoved is
        // noticed. For 63 bytes at offset 3 the vector has 194 bytes and the block fills 67 to
        // 129, with 64 after it.
        auto to = pattern(c.bytes + c.to_offset + 2 * kGuard, 2);
        auto expected = to;
        std::memcpy(expected.data() + kGuard + c.to_offset, from.data() + c.from_offset, c.bytes);
        gfx::simd::move_block(to.data() + kGuard + c.to_offset, from.data() + c.from_offset,
                              c.bytes);
        EXPECT_EQ(to, expected);
    }
}

TEST(BlockMove, FillsExactlyTheBlock) {
    for (const Case& c : kCases) {
        for (const uint8_t value : {uint8_t{0}, uint8_t{0xA5}}) {
            SCOPED_TRACE(testing::Message() << c.bytes << " bytes of " << int{value});
            auto to = pattern(c.bytes + c.to_offset + 2 * kGuard, 3);
            auto expected = to;
            std::memset(expected.data() + kGuard + c.to_offset, value, c.bytes);
            gfx::simd::fill_block(to.data() + kGuard + c.to_offset, value, c.bytes);
            EXPECT_EQ(to, expected);
        }
    }
}

}  // namespace

/*
 * Checks the conversion of indexed frames to 32-bit ARGB and packed RGB against known colours. The
 * six-to-eight-bit expansion is tested on its own first, because the later tests rely on it for
 * their expected values. Those tests then fill a palette and a frame, convert them, and read back
 * sampled pixels.
 */
#include "host/sdl2/frame_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pc/dac.h"

namespace host {
namespace {

TEST(SixToEightBits, ReplicationMatchesRoundedScalingWithinOneAndKeepsTheEnds) {
    // Starts below zero so that v = 0, which expands to 0, also passes the strictly-greater check.
    int previous = -1;
    for (int v = 0; v < 64; ++v) {
        const int replicated = pc::expand_6_to_8(static_cast<uint8_t>(v));
        const int rounded = static_cast<int>(std::lround(v * 255.0 / 63.0));
        // The two can differ: 15 replicates to 60, while 15 * 255 / 63 = 60.7 rounds to 61.
        EXPECT_LE(std::abs(replicated - rounded), 1) << "v = " << v;
        EXPECT_GT(replicated, previous) << "v = " << v;
        previous = replicated;
    }
    EXPECT_EQ(pc::expand_6_to_8(0), 0);
    EXPECT_EQ(pc::expand_6_to_8(63), 255);
}

struct Case {
    uint8_t pixel, mask;
    uint32_t argb;
};

TEST(FrameConversion, LooksUpEachPixelThroughTheMaskAndTheExpandedDac) {
    // The entries set below share the low digit 5, so a mask can turn one into another; the rest
    // stay black.
    std::array<pc::DacColor, 256> dac{};
    dac[0x05] = {63, 0, 32};
    dac[0x15] = {1, 2, 3};
    dac[0x35] = {16, 48, 63};
    dac[0xF5] = {0, 63, 0};
    const Case cases[] = {
        {0x05, 0xFF, 0xFFFF0082},  // 32 → 130: (32 << 2) | (32 >> 4)
        {0x15, 0xFF, 0xFF04080C}, {0x35, 0xFF, 0xFF41C3FF}, {0xF5, 0xFF, 0xFF00FF00},
        {0xF5, 0x3F, 0xFF41C3FF},  // the mask drops the top bits: entry 35h
        {0x35, 0x0F, 0xFFFF0082},  // entry 05h
        {0xF5, 0x00, 0xFF000000},  // every pixel is entry 0
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> pixels(pc::kScreenWidth * pc::kScreenHeight, c.pixel);
        // Rows further apart than the frame is wide: the gaps stay untouched.
        constexpr size_t kPitch = pc::kScreenWidth * 4 + 16;
        std::vector<uint8_t> out(kPitch * pc::kScreenHeight, 0xAB);
        convert_frame_argb(pc::Frame{pixels.data(), &dac, c.mask}, out.data(), kPitch);
        for (int y : {0, 99, 199}) {
            for (int x : {0, 160, 319}) {
                uint32_t got;
                // Copied out because the buffer is bytes; the value compares as a native 32-bit
                // word, alpha on top.
                std::memcpy(&got, out.data() + y * kPitch + x * 4, 4);
                EXPECT_EQ(got, c.argb)
                    << std::hex << "pixel " << int(c.pixel) << " mask " << int(c.mask);
            }
            EXPECT_EQ(out[y * kPitch + pc::kScreenWidth * 4], 0xAB);
        }

        std::vector<uint8_t> rgb(pc::kScreenWidth * pc::kScreenHeight * 3);
        convert_frame_rgb(pc::Frame{pixels.data(), &dac, c.mask}, rgb.data());
        // RGB rows have no padding, so a wrong stride would shift this last pixel's place.
        const size_t last = rgb.size() - 3;
        EXPECT_EQ(rgb[last], uint8_t(c.argb >> 16));
        EXPECT_EQ(rgb[last + 1], uint8_t(c.argb >> 8));
        EXPECT_EQ(rgb[last + 2], uint8_t(c.argb));
    }
}

TEST(FrameConversion, KeepsEveryPixelInPlace) {
    std::array<pc::DacColor, 256> dac{};
    // Green holds the index's upper six bits and red its lower six, so no two entries match: 41h
    // gives {1, 16, 62}.
    for (int i = 0; i < 256; ++i)
        dac[i] = {uint8_t(i & 63), uint8_t(i >> 2), uint8_t(63 - (i & 63))};
    std::vector<uint8_t> pixels(pc::kScreenWidth * pc::kScreenHeight);
    // The index steps by 7 along a row and by 193 (mod 256) down a column, so a shifted pixel or
    // row shows.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 + i / 320);
    std::vector<uint32_t> out(pixels.size());
    convert_frame_argb(pc::Frame{pixels.data(), &dac, 0xFF}, out.data(), pc::kScreenWidth * 4);
    // 997 is 3 * 320 + 37, so successive samples move through the columns.
    for (size_t i = 0; i < pixels.size(); i += 997) {
        const pc::DacColor c = dac[pixels[i]];
        EXPECT_EQ(out[i] >> 16 & 0xFF, pc::expand_6_to_8(c.r)) << i;
        EXPECT_EQ(out[i] >> 8 & 0xFF, pc::expand_6_to_8(c.g)) << i;
        EXPECT_EQ(out[i] & 0xFF, pc::expand_6_to_8(c.b)) << i;
    }
}

}  // namespace
}  // namespace host

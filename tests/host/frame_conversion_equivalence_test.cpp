// The DAC conversion, through both paths, against the
// one-lookup-per-pixel loop written out here: palettes that stay and palettes
// that change, masks, index bytes of every value, and output rows at odd
// addresses and pitches.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <random>
#include <vector>

#include "host/sdl2/frame_conversion.h"
#include "pc/dac.h"

namespace host {
namespace {

uint32_t reference_argb(const std::array<pc::DacColor, 256>& dac, uint8_t mask, uint8_t pixel) {
    const pc::DacColor c = dac[pixel & mask];
    return 0xFF000000u | uint32_t{pc::expand_6_to_8(c.r)} << 16 |
           uint32_t{pc::expand_6_to_8(c.g)} << 8 | uint32_t{pc::expand_6_to_8(c.b)};
}

TEST(FrameConversionEquivalence, EveryPixelAsTheOneLookupLoopGivesIt) {
    for (const ConversionPath path : {ConversionPath::Lookup, ConversionPath::Pairs}) {
        SCOPED_TRACE("path " + std::to_string(static_cast<int>(path)));
        std::mt19937 gen(47);
        std::array<pc::DacColor, 256> dac{};
        uint8_t mask = 0xFF;
        for (int frame = 0; frame < 40 + kFramesBeforePairTable + 2; ++frame) {
            // Runs of frames under one palette, with changes of palette or mask between
            // them; then one palette held long enough for the pair table to be used.
            if (frame <= 40 && (frame % 4 == 0 || frame % 13 == 5)) {
                for (auto& c : dac)
                    c = {uint8_t(gen() % 64), uint8_t(gen() % 64), uint8_t(gen() % 64)};
            }
            if (frame < 40 && frame % 10 == 9) mask = static_cast<uint8_t>(gen());
            std::vector<uint8_t> pixels(pc::kScreenWidth * pc::kScreenHeight);
            for (auto& p : pixels) p = static_cast<uint8_t>(gen());
            // Every index once in a row, and the edges of each quarter of the indexes.
            for (int i = 0; i < 256; ++i) pixels[i] = static_cast<uint8_t>(i);
            for (int i = 0; i < 64; ++i)
                pixels[320 + i] = std::array<uint8_t, 8>{0, 63, 64, 127, 128, 191, 192, 255}[i % 8];
            const size_t pitch =
                pc::kScreenWidth * 4 + (frame % 3) * 3;  // rows at odd distances too
            const size_t start = frame % 4;              // and at odd addresses
            std::vector<uint8_t> out(start + pitch * pc::kScreenHeight + 8, 0xAB);
            convert_frame_argb(pc::Frame{pixels.data(), &dac, mask}, out.data() + start, pitch,
                               path);
            for (int y = 0; y < pc::kScreenHeight; ++y) {
                for (int x = 0; x < pc::kScreenWidth; ++x) {
                    uint32_t got;
                    std::memcpy(&got, out.data() + start + y * pitch + x * 4, 4);
                    ASSERT_EQ(got, reference_argb(dac, mask, pixels[y * pc::kScreenWidth + x]))
                        << "frame " << frame << " pixel " << x << "," << y;
                }
                for (size_t gap = pc::kScreenWidth * 4; gap < pitch; ++gap)
                    ASSERT_EQ(out[start + y * pitch + gap], 0xAB);
            }
            for (size_t b = 0; b < start; ++b) ASSERT_EQ(out[b], 0xAB);
        }
    }
}

}  // namespace
}  // namespace host

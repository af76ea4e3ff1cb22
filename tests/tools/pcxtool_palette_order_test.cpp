/*
 * Checks that order_for_size makes a picture encode smaller and that to_palette keeps a picture of
 * few colours exact. Palette entries may be renumbered, so the tests compare the colour each pixel
 * looks up, not its index.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "tools/pcxtool/quantise.h"
#include "tools/picture/pcx_encoder.h"

namespace {

using pcxtool::Indexed;

std::array<uint8_t, 3> colour(const Indexed& p, size_t i) {
    const uint8_t* c = &p.palette[3 * p.pixels[i]];
    return {c[0], c[1], c[2]};
}

size_t encoded_size(const Indexed& p) {
    return picture::encode_pcx_256(p.pixels.data(), 320, 200, p.palette.data()).size();
}

TEST(PcxtoolPaletteOrder, ColoursWithLonePixelsMoveBelow192AndNoPixelChangesColour) {
    // Checks of colours 250 and 251 (every pixel alone) on runs of colour 3.
    Indexed picture;
    picture.pixels.assign(64000, 3);
    // Even columns get 251 in even rows and 250 in odd ones. A lone index from 192 up costs two
    // bytes, so a pair of pixels takes three; below 192 it takes two, about 64000 bytes in place
    // of 96000.
    for (size_t i = 0; i < 64000; i += 2) picture.pixels[i] = (i / 320) % 2 ? 250 : 251;
    for (int i = 0; i < 256; ++i)
        picture.palette[3 * i] = static_cast<uint8_t>(i), picture.palette[3 * i + 1] = 7;
    const Indexed before = picture;

    pcxtool::order_for_size(picture);
    for (size_t i = 0; i < 64000; ++i)
        ASSERT_EQ(colour(picture, i), colour(before, i)) << "pixel " << i;
    EXPECT_LT(picture.pixels[0], 192);
    EXPECT_LT(picture.pixels[320], 192);
    EXPECT_LT(encoded_size(picture), encoded_size(before) * 3 / 4);
}

TEST(PcxtoolPaletteOrder, FewColoursAreKeptExactly) {
    std::vector<uint8_t> rgb(64000 * 3);
    for (size_t i = 0; i < 64000; ++i) {
        rgb[3 * i] = static_cast<uint8_t>(i % 7 * 30);
        rgb[3 * i + 1] = static_cast<uint8_t>(i / 320 % 11 * 20);
        rgb[3 * i + 2] = 99;
    }
    // Seven reds and eleven greens give at most 77 colours, well within 256.
    const Indexed picture = pcxtool::to_palette(rgb, 1.0f, 256);
    for (size_t i = 0; i < 64000; ++i)
        ASSERT_EQ(colour(picture, i),
                  (std::array<uint8_t, 3>{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]}))
            << i;
}

}  // namespace

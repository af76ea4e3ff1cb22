/*
 * Tests the palette side of pcxtool: reading GIMP palette text, rejecting bad lines, naming the
 * output beside its source, and mapping a picture onto a given palette. The first three run tables
 * of small inputs against expected results. The last builds a full 64000-pixel picture whose best
 * match lies just outside the permitted colours, so that ignoring the count would show.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/pcxtool/commands.h"
#include "tools/pcxtool/palette_file.h"
#include "tools/pcxtool/remap.h"

namespace {

std::vector<uint8_t> bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

TEST(PcxtoolPaletteFile, GimpPalettesReadTheirColoursInOrder) {
    const struct {
        const char* text;
        int count;
        std::vector<uint8_t> first;  // the first colours' levels
    } cases[] = {
        {"GIMP Palette\nName: two\nColumns: 2\n# note\n  1   2   3\tone\n250 251 252 two\n",
         2,
         {1, 2, 3, 250, 251, 252}},
        {"GIMP Palette\r\n0 0 0\r\n\r\n9 8 7\r\n", 2, {0, 0, 0, 9, 8, 7}},  // CR LF lines
        {"GIMP Palette\n255 255 255", 1, {255, 255, 255}},                  // no last newline
    };
    for (const auto& c : cases) {
        const pcxtool::GivenPalette p = pcxtool::parse_palette(bytes(c.text));
        EXPECT_EQ(p.count, c.count) << c.text;
        // Only the levels listed in the case are compared here; the loop below covers the rest of
        // the 768 bytes, from byte 6 on when the count is 2.
        EXPECT_EQ(std::vector<uint8_t>(p.rgb.begin(), p.rgb.begin() + c.first.size()), c.first)
            << c.text;
        for (size_t i = 3 * static_cast<size_t>(p.count); i < 768; ++i)
            ASSERT_EQ(p.rgb[i], 0) << "past the colours, black: " << c.text;
    }
}

TEST(PcxtoolPaletteFile, ABadLineIsNamedByItsNumber) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"GIMP Palette\n0 0 0\n1 2 3x\n", "line 3 is not a colour"},
        {"GIMP Palette\n0 0 +1\n", "line 2 is not a colour"},
        {"GIMP Palette\n0 0 4294967297\n", "line 2 is not a colour"},  // wraps a 32-bit level to 1
        {"GIMP Palette\n", "without a colour"},
    };
    for (const auto& c : cases) {
        try {
            pcxtool::parse_palette(bytes(c.text));
            // Reached only if nothing was thrown. An exception of another type isn't caught here
            // and fails the test too.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const pcxtool::PaletteError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// Only a dot inside the last path component starts an ending, and not when it is that component's
// first character: the dot in dir.d is left alone, and .hidden gains .pcx instead of being
// replaced.
TEST(PcxtoolPaletteFile, SharedPictureNamesReplaceOnlyTheLastEnding) {
    const std::pair<const char*, const char*> cases[] = {
        {"a.png", "a.pcx"},
        {"photos/b.picture.jpeg", "photos/b.picture.pcx"},
        {"dir.d/noending", "dir.d/noending.pcx"},
        {".hidden", ".hidden.pcx"},
        {"x/.hidden", "x/.hidden.pcx"},
        {"c.PCX", "c.pcx"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(pcxtool::pcx_beside(in), out) << in;
}

TEST(PcxtoolPaletteFile, MappingUsesOnlyTheColoursGivenAndKeepsThePalette) {
    std::array<uint8_t, 768> palette{};
    palette[3] = 200, palette[4] = 10, palette[5] = 10;  // 1: a red
    palette[6] = 255;                                    // 2: a red past the count, unused
    std::vector<uint8_t> rgb(64000 * 3);
    // Odd pixels are (255, 0, 0), exactly entry 2, yet must settle for entry 1. Even ones are (20,
    // 0, 0), nearest to the black of entry 0: a squared distance of 400 against 32600 to entry 1.
    for (size_t i = 0; i < 64000; ++i) rgb[3 * i] = i % 2 ? 255 : 20;
    for (const float dither : {0.0f, 1.0f}) {
        const pcxtool::Indexed out = pcxtool::to_given_palette(rgb, palette, 2, dither);
        EXPECT_EQ(out.palette, palette);
        for (size_t i = 0; i < 64000; ++i) ASSERT_LT(out.pixels[i], 2) << i;
        // Dithering may give a pixel a colour other than its nearest, so exact indexes are
        // expected only without it; with it, just the limit of two colours is checked.
        if (dither != 0.0f) continue;
        for (size_t i = 0; i < 64000; ++i) ASSERT_EQ(out.pixels[i], i % 2 ? 1 : 0) << i;
    }
}

}  // namespace

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/text_font.h"
#include "pc/text_screen.h"

namespace {

using pc::TextFont;

// A font of our own making: character c has every row c.
TextFont numbered_font() {
    TextFont f;
    f.rows.resize(256 * TextFont::kHeight);
    for (int c = 0; c < 256; ++c) {
        for (int y = 0; y < TextFont::kHeight; ++y) f.rows[c * TextFont::kHeight + y] = uint8_t(c);
    }
    return f;
}

struct Screen {
    std::vector<uint8_t> cells = std::vector<uint8_t>(80 * 25 * 2, 0);
    pc::TextScreenPixels pixels{};
    void set(int row, int column, uint8_t ch, uint8_t attribute) {
        cells[(row * 80 + column) * 2] = ch;
        cells[(row * 80 + column) * 2 + 1] = attribute;
    }
    uint8_t at(int x, int y) const { return pixels[y * pc::kTextScreenWidth + x]; }
};

TEST(TextScreen, CellsAreNineBySixteenWithTheNinthColumnForLineCharacters) {
    Screen s;
    const TextFont font = numbered_font();
    s.set(0, 0, 0x81, 0x1E);    // bits 10000001: first and last columns set
    s.set(0, 1, 0xC1, 0x1E);    // the same pattern, a line-drawing character
    s.set(0, 2, 0xB1, 0x1E);    // bit 0 set, a shade: not repeated
    s.set(24, 79, 0xFF, 0xF0);  // bit 7 of the attribute: a bright background
    pc::render_text_screen(s.cells.data(), font, {.shown = false}, s.pixels);
    const struct {
        int x, y;
        uint8_t colour;
    } samples[] = {
        {0, 0, 0x0E},         {1, 0, 0x01},      {7, 15, 0x0E},  // set, clear, set
        {8, 0, 0x01},                                            // ninth column: background
        {9 + 7, 0, 0x0E},     {9 + 8, 0, 0x0E},                  // repeated for C0h-DFh
        {18 + 7, 0, 0x0E},    {18 + 8, 0, 0x01},                 // and only for those
        {719 - 8, 399, 0x00}, {719, 399, 0x0F},  // ninth column of FFh; background F
    };
    for (const auto& p : samples) EXPECT_EQ(s.at(p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST(TextScreen, CursorFillsTheLinesOfItsShape) {
    Screen s;
    const TextFont font = numbered_font();
    s.set(10, 40, 0x00, 0x4A);
    pc::render_text_screen(s.cells.data(), font,
                           {.shown = true, .row = 10, .column = 40, .start = 14, .end = 15},
                           s.pixels);
    const int x0 = 40 * 9, y0 = 10 * 16;
    EXPECT_EQ(s.at(x0, y0 + 13), 0x04);
    EXPECT_EQ(s.at(x0, y0 + 14), 0x0A);
    EXPECT_EQ(s.at(x0 + 8, y0 + 15), 0x0A);
    EXPECT_EQ(s.at(x0 + 9, y0 + 15), 0x00);  // the next cell
}

// PSF files written here: version 1 and 2, a Unicode table placing 'A' at
// glyph 5, and damaged ones.
std::string write_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    const auto path = (std::filesystem::temp_directory_path() / name).string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}
std::vector<uint8_t> psf1(bool table) {
    std::vector<uint8_t> b{0x36, 0x04, uint8_t(table ? 2 : 0), 16};
    for (int g = 0; g < 256; ++g) b.insert(b.end(), 16, uint8_t(g));
    if (table) {
        for (int g = 0; g < 256; ++g) {
            if (g == 5) b.insert(b.end(), {'A', 0});
            b.insert(b.end(), {0xFF, 0xFF});
        }
    }
    return b;
}
std::vector<uint8_t> psf2(uint32_t width, uint32_t height) {
    auto le = [](std::vector<uint8_t>& b, uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    };
    std::vector<uint8_t> b{0x72, 0xB5, 0x4A, 0x86};
    le(b, 0), le(b, 32), le(b, 1), le(b, 8), le(b, height), le(b, height), le(b, width);
    for (int g = 0; g < 8; ++g) b.insert(b.end(), height, uint8_t(0x10 + g));
    for (int g = 0; g < 8; ++g) {
        if (g == 5)
            b.insert(b.end(), {0xE2, 0x94, 0x80, 0xFE, 'x', 'y'});  // U+2500 = C4h, a sequence
        b.push_back(0xFF);
    }
    return b;
}

TEST(TextFontFile, ReadsPsfOneAndTwoThroughTheirUnicodeTables) {
    const TextFont builtin = pc::builtin_text_font();
    std::string why;
    TextFont f = pc::load_text_font(write_file("wave_font1.psf", psf1(false)), why);
    EXPECT_EQ(f.row('A', 3), 'A');  // no table: glyphs in code page order
    f = pc::load_text_font(write_file("wave_font1u.psf", psf1(true)), why);
    EXPECT_EQ(f.row('A', 3), 5);
    EXPECT_EQ(f.row('B', 3), builtin.row('B', 3));  // not in the font: our own
    f = pc::load_text_font(write_file("wave_font2.psf", psf2(8, 16)), why);
    EXPECT_EQ(f.row(0xC4, 0), 0x15);
    EXPECT_EQ(f.row('x', 0), builtin.row('x', 0));  // only in a sequence
    EXPECT_TRUE(why.empty()) << why;
}

TEST(TextFontFile, BadFilesGiveTheBuiltInFontAndSayWhy) {
    const TextFont builtin = pc::builtin_text_font();
    std::vector<uint8_t> cut = psf1(false);
    cut.resize(1000);
    const struct {
        std::string path, why;
    } cases[] = {
        {"/nonexistent/font.psf", "cannot open"},
        {write_file("wave_font_text.psf", {'h', 'e', 'l', 'l', 'o'}), "not a PSF font"},
        {write_file("wave_font_wide.psf", psf2(12, 16)), "not an 8 x 16 font"},
        {write_file("wave_font_cut.psf", cut), "cut short"},
    };
    for (const auto& c : cases) {
        std::string why;
        const TextFont f = pc::load_text_font(c.path, why);
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_EQ(f.rows, builtin.rows);
    }
}

}  // namespace

#include <gtest/gtest.h>

#include <string>

#include "pc/bios_data.h"
#include "pc/dos.h"
#include "pc/font8x8.h"
#include "pc/forwarding_host.h"
#include "tests/support/headless_machine.h"

namespace {

using pc::VideoText;

class TextMode : public testing_support::HeadlessMachine {
protected:
    uint8_t* cell(int row, int column) {
        return machine->memory().data() + pc::linear_address(0xB800, 0) + (row * 80 + column) * 2;
    }
    std::string row_text(int row, int from, int n) {
        std::string s;
        for (int c = from; c < from + n; ++c) s += static_cast<char>(*cell(row, c));
        return s;
    }
    void bios(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
        dos::REGS r;
        r.ax = ax, r.bx = bx, r.cx = cx, r.dx = dx;
        dos::int86(0x10, r);
        last = r;
    }
    void teletype(const std::string& s) {
        for (const char c : s) bios(static_cast<uint16_t>(0x0E00 | static_cast<uint8_t>(c)), 0x0F);
    }
    dos::REGS last;
};

// The teletype's rules at the screen's edges, each from a cursor position.
TEST_F(TextMode, TeletypeAtTheEdges) {
    const struct {
        const char* name;
        int row, column;
        std::string text;
        int end_row, end_column;
        int check_row, check_column;
        std::string shown;  // at check_row, from check_column
    } cases[] = {
        {"plain", 3, 10, "ab", 3, 12, 3, 10, "ab"},
        {"carriage return", 3, 10, "ab\rc", 3, 1, 3, 0, "c"},
        {"line feed keeps the column", 3, 10, "a\nb", 4, 12, 4, 11, "b"},
        {"backspace, nothing erased", 3, 10, "ab\b", 3, 11, 3, 10, "ab"},
        {"backspace stops at column 0", 3, 0, "\b\bx", 3, 1, 3, 0, "x"},
        {"bell moves nothing", 3, 10, "\ax", 3, 11, 3, 10, "x"},
        {"wraps after the last column", 3, 78, "abc", 4, 1, 4, 0, "c"},
        {"a line feed on the last row scrolls", 24, 5, "x\ny", 24, 7, 23, 5, "x"},
        {"wrapping on the last row scrolls", 24, 79, "ab", 24, 1, 24, 0, "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bios(0x0003);
        bios(0x0200, 0, 0, static_cast<uint16_t>(c.row << 8 | c.column));
        teletype(c.text);
        bios(0x0300);
        EXPECT_EQ(last.dx, c.end_row << 8 | c.end_column);
        EXPECT_EQ(row_text(c.check_row, c.check_column, static_cast<int>(c.shown.size())), c.shown);
        EXPECT_EQ(pc::bios_data::read16(pc::bios_data::kCursor), last.dx);
    }
    EXPECT_EQ(machine->video_text().bells(), 1u);
}

TEST_F(TextMode, ScrollingTakesTheAttributeUnderTheCursorAndKeepsTheRest) {
    bios(0x0003);
    *cell(0, 0) = 'T';
    *cell(24, 0) = 'B';
    *(cell(24, 0) + 1) = 0x1E;  // the attribute under the cursor below
    bios(0x0200, 0, 0, 24 << 8 | 0);
    teletype("\n");
    EXPECT_EQ(*cell(23, 0), 'B');  // everything one row up; row 0 gone
    EXPECT_NE(*cell(0, 0), 'T');
    EXPECT_EQ(*cell(24, 0), ' ');
    EXPECT_EQ(*(cell(24, 0) + 1), 0x1E);
    // A window scrolled down by two, filled with the attribute BH.
    bios(0x0003);
    *cell(5, 5) = 'W';
    *cell(5, 4) = 'o';  // outside the window
    bios(0x0702, 0x4F00, 5 << 8 | 5, 10 << 8 | 20);
    EXPECT_EQ(*cell(7, 5), 'W');
    EXPECT_EQ(*(cell(5, 5) + 1), 0x4F);
    EXPECT_EQ(*cell(5, 4), 'o');
    // No count clears the window.
    bios(0x0600, 0x2100, 5 << 8 | 5, 10 << 8 | 20);
    for (int r = 5; r <= 10; ++r) {
        EXPECT_EQ(*cell(r, 5), ' ');
        EXPECT_EQ(*(cell(r, 20) + 1), 0x21);
    }
    EXPECT_EQ(*cell(5, 4), 'o');
}

TEST_F(TextMode, WriteCharacterRepeatsWithOrWithoutItsAttribute) {
    bios(0x0003);
    bios(0x0200, 0, 0, 0 << 8 | 78);
    bios(0x0900 | '*', 0x001C, 3);  // three, from the last two columns on
    EXPECT_EQ(row_text(0, 78, 2) + row_text(1, 0, 1), "***");
    EXPECT_EQ(*(cell(1, 0) + 1), 0x1C);
    bios(0x0300);
    EXPECT_EQ(last.dx, 78);  // the cursor stays
    bios(0x0A00 | '+', 0x0099, 1);
    EXPECT_EQ(*cell(0, 78), '+');
    EXPECT_EQ(*(cell(0, 78) + 1), 0x1C);  // attribute kept
    bios(0x0800);
    EXPECT_EQ(last.ax, 0x1C00 | '+');
}

TEST_F(TextMode, ConsoleWritesNewlinesAsCrLfAndExpandsTabs) {
    bios(0x0003);
    dos::printf("ab\tc\nd");
    EXPECT_EQ(row_text(0, 0, 9), "ab      c");
    EXPECT_EQ(row_text(1, 0, 1), "d");
    dos::puts("e");
    dos::cputs("f\ng");  // straight to the BIOS: down a row, same column
    EXPECT_EQ(row_text(2, 0, 1), "f");
    EXPECT_EQ(row_text(3, 1, 1), "g");
    EXPECT_EQ(host.stdout_text(), "ab\tc\nde\nf\ng");
}

// The machine's own picture of its text screen: what the console wrote, the
// cursor under the next character.
TEST_F(TextMode, TheScreenAsTheAdapterShowsIt) {
    bios(0x0003);
    dos::printf("\xDB");  // a full block, in the console's grey on black
    pc::TextScreenPixels pixels;
    machine->render_text_screen(pixels);
    EXPECT_EQ(pixels[0], 0x07);
    EXPECT_EQ(pixels[15 * 720 + 7], 0x07);
    EXPECT_EQ(pixels[8], 0x07);  // C0h-DFh: the ninth column repeats the eighth
    EXPECT_EQ(pixels[12 * 720 + 9], 0x00);
    EXPECT_EQ(pixels[13 * 720 + 9], 0x07);  // the cursor, lines 13-15 of the next cell
    EXPECT_EQ(pixels[15 * 720 + 17], 0x07);
}

// A host that shows text mode as pixels is passed the text screen where a
// frame would be presented, once for each change.
TEST(TextScreenPresented, OnceForEachChangeAndAfterEachModeSet) {
    struct TextHost final : pc::ForwardingHost {
        using ForwardingHost::ForwardingHost;
        bool shows_text_screen() const override { return true; }
        void present_text(const pc::TextFrame& frame) override {
            ++shown;
            first_pixel = frame.pixels[0];
            first_colour = (*frame.dac)[frame.pixels[0]];
        }
        int shown = 0;
        uint8_t first_pixel = 0;
        pc::DacColor first_colour{};
    };
    host::HeadlessHost headless;
    TextHost host(headless);
    pc::Machine machine(host);
    dos::printf("\xDB");
    dos::delay(20);  // a refresh: presented
    EXPECT_EQ(host.shown, 1);
    EXPECT_EQ(host.first_pixel, 7);
    EXPECT_EQ(host.first_colour.r, 42);  // the text colours
    dos::delay(100);                     // unchanged: not again
    EXPECT_EQ(host.shown, 1);
    dos::printf("x");
    dos::delay(20);
    EXPECT_EQ(host.shown, 2);
    dos::REGS r;
    r.ax = 0x0083;  // text mode again, the screen kept
    dos::int86(0x10, r);
    dos::delay(20);
    EXPECT_EQ(host.shown, 3);
}

class GraphicsText : public TextMode {
protected:
    uint8_t pixel(int x, int y) {
        return machine->memory().data()[pc::linear_address(0xA000, 0) + y * 320 + x];
    }
    // The cell at row, column as the glyph it shows in `colour` (on 0).
    bool shows(int row, int column, uint8_t ch, uint8_t colour) {
        const auto& g = pc::font8x8()[ch];
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const uint8_t want = (g[y] & (0x80 >> x)) ? colour : 0;
                if (pixel(column * 8 + x, row * 8 + y) != want) return false;
            }
        }
        return true;
    }
};

TEST_F(GraphicsText, TeletypeDrawsEightByEightCharactersInItsColour) {
    bios(0x0013);
    bios(0x0F00);
    EXPECT_EQ(last.ax, 40 << 8 | 0x13);
    bios(0x0200, 0, 0, 2 << 8 | 39);
    bios(0x0E00 | 'A', 0x002C);
    bios(0x0E00 | 'g', 0x0009);  // wraps to the next row
    EXPECT_TRUE(shows(2, 39, 'A', 0x2C));
    EXPECT_TRUE(shows(3, 0, 'g', 0x09));
    bios(0x0300);
    EXPECT_EQ(last.dx, 3 << 8 | 1);
    // Bit 7 of the colour XORs the set pixels onto the frame.
    bios(0x0200, 0, 0, 2 << 8 | 39);
    bios(0x0900 | 'A', 0x00AC, 1);
    EXPECT_TRUE(shows(2, 39, 'A', 0x2C ^ 0x2C));
}

TEST_F(GraphicsText, TheLastRowScrollsTheFrameUpEightPixelRows) {
    bios(0x0013);
    machine->memory().data()[pc::linear_address(0xA000, 0) + 9 * 320 + 3] = 77;  // row 9 of pixels
    bios(0x0200, 0, 0, 24 << 8 | 0);
    dos::printf("Z\n");
    EXPECT_EQ(pixel(3, 1), 77);                                      // moved up 8 rows
    EXPECT_TRUE(shows(23, 0, 'Z', 7));                               // the console's colour
    for (int x = 0; x < 320; ++x) ASSERT_EQ(pixel(x, 196), 0) << x;  // a clear last row
    bios(0x0300);
    EXPECT_EQ(last.dx, 24 << 8 | 0);
}

using Glyph = pc::Glyph8x8;

TEST(Font8x8, PrintableAndLineCharactersAreDrawnTheRestBlank) {
    const auto& f = pc::font8x8();
    auto blank = [&](int c) {
        for (uint8_t row : f[c]) {
            if (row) return false;
        }
        return true;
    };
    for (int c = 0; c < 256; ++c) {
        const bool drawn = (c > 0x20 && c < 0x7F) || (c >= 0xB0 && c <= 0xDF);
        EXPECT_EQ(!blank(c), drawn) << c;
    }
    // Horizontal lines reach both edges, so that they join across cells.
    for (const int c : {0xC4, 0xCD, 0xC5, 0xCE}) {
        bool left = false, right = false;
        for (uint8_t row : f[c]) {
            left = left || (row & 0x80);
            right = right || (row & 0x01);
        }
        EXPECT_TRUE(left && right) << c;
    }
    // Double lines are passages: walls either side, open where they meet.
    const struct {
        uint8_t ch;
        Glyph rows;
    } doubles[] = {
        {0xCD, {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00}},  // horizontal
        {0xBA, {0x28, 0x28, 0x28, 0x28, 0x28, 0x28, 0x28, 0x28}},  // vertical
        {0xCE, {0x28, 0x28, 0xEF, 0x00, 0xEF, 0x28, 0x28, 0x28}},  // crossing
        {0xC9, {0x00, 0x00, 0x3F, 0x20, 0x2F, 0x28, 0x28, 0x28}},  // top-left corner
        {0xD2, {0x00, 0x00, 0x00, 0xFF, 0x28, 0x28, 0x28, 0x28}},  // double down, single across
    };
    for (const auto& d : doubles) EXPECT_EQ(f[d.ch], d.rows) << int{d.ch};
    // Upper-case letters differ from one another.
    for (int a = 'A'; a <= 'Z'; ++a) {
        for (int b = a + 1; b <= 'Z'; ++b) EXPECT_NE(f[a], f[b]) << char(a) << char(b);
    }
}

}  // namespace

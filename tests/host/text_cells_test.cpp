// The text screen in a terminal's cells: the adapter's colours as the
// terminal's sixteen, only changed rows drawn again, nothing past the
// terminal's edge.
#include "host/terminal_video/text_cells.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace host {
namespace {

using Cells = std::array<uint8_t, 80 * 25 * 2>;

Cells blank(uint8_t attribute = 0x07) {
    Cells cells{};
    for (size_t i = 0; i < cells.size(); i += 2) {
        cells[i] = ' ';
        cells[i + 1] = attribute;
    }
    return cells;
}

void put(Cells& cells, int row, int column, const char* text, uint8_t attribute) {
    for (size_t i = 0; text[i] != '\0'; ++i) {
        const size_t at = (size_t(row) * 80 + size_t(column) + i) * 2;
        cells[at] = uint8_t(text[i]);
        cells[at + 1] = attribute;
    }
}

TEST(TextCells, TheAdaptersColoursAreTheTerminalsSixteen) {
    const struct {
        uint8_t colour;
        int foreground, background;
    } cases[] = {
        {0, 30, 40},    // black
        {1, 34, 44},    // blue: the terminal's 4
        {4, 31, 41},    // red: the terminal's 1
        {6, 33, 43},    // brown, the terminal's yellow
        {7, 37, 47},    // light grey
        {9, 94, 104},   // light blue, bright
        {14, 93, 103},  // yellow
        {15, 97, 107},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sgr_colour(c.colour, false), c.foreground) << int(c.colour);
        EXPECT_EQ(sgr_colour(c.colour, true), c.background) << int(c.colour);
    }
}

TEST(TextCells, DrawsEveryRowFirstThenOnlyThoseThatChanged) {
    TextCells drawn;
    Cells cells = blank();
    put(cells, 0, 0, "Hi", 0x1E);  // yellow on blue
    const std::string first = drawn.draw(cells.data(), 80, 25);
    for (int row = 1; row <= 25; ++row)
        EXPECT_NE(first.find("\x1b[" + std::to_string(row) + ";1H"), std::string::npos) << row;
    EXPECT_EQ(first.find("\x1b[1;1H\x1b[0;93;44mHi\x1b[0;37;40m "), 0u) << first.substr(0, 40);

    EXPECT_EQ(drawn.draw(cells.data(), 80, 25), "") << "nothing changed";
    put(cells, 3, 5, "\xB0", 0x07);  // a light shade, through code page 437
    const std::string again = drawn.draw(cells.data(), 80, 25);
    EXPECT_EQ(again.find("\x1b[4;1H"), 0u);
    EXPECT_EQ(again.find(";1H", 4), std::string::npos) << "one row only";
    EXPECT_NE(again.find("     \u2591"), std::string::npos);

    drawn.forget();
    EXPECT_NE(drawn.draw(cells.data(), 80, 25).find("\x1b[25;1H"), std::string::npos);
}

TEST(TextCells, ASmallTerminalGetsWhatItHolds) {
    TextCells drawn;
    Cells cells = blank();
    put(cells, 0, 0, "abcdefghij", 0x07);
    const std::string out = drawn.draw(cells.data(), 4, 2);
    EXPECT_NE(out.find("abcd"), std::string::npos);
    EXPECT_EQ(out.find("abcde"), std::string::npos);
    EXPECT_EQ(out.find("\x1b[3;1H"), std::string::npos);
    EXPECT_EQ(TextCells().draw(cells.data(), 0, 0), "");
}

}  // namespace
}  // namespace host

/*
 * Turns character and attribute pairs into cursor moves, colour sequences and UTF-8, row by row.
 * Each call compares against the cells kept from the one before, so its bytes are right only if
 * the earlier ones reached the terminal.
 */
#include "host/terminal_video/text_cells.h"

#include <algorithm>
#include <cstring>

#include "pc/code_page_437.h"
#include "pc/text_rows.h"

namespace host {

int sgr_colour(uint8_t c, bool background) {
    // The terminal's order has red and blue the other way round.
    const int ansi = (c & 2) | ((c & 1) << 2) | ((c & 4) >> 2);
    // Colour 12 (bright red) has ansi 1: 91 as foreground, 101 as background.
    return (background ? 40 : 30) + ((c & 8) != 0 ? 60 : 0) + ansi;
}

std::string TextCells::draw(const uint8_t* cells, int columns, int rows) {
    constexpr int kRowBytes = pc::kTextColumns * 2;
    const int shown_rows = std::clamp(rows, 0, pc::kTextRows);
    const int shown_columns = std::clamp(columns, 0, pc::kTextColumns);
    std::string out;
    for (int row = 0; row < shown_rows; ++row) {
        const uint8_t* line = cells + size_t(row) * kRowBytes;
        if (drawn_ && std::memcmp(line, shown_.data() + size_t(row) * kRowBytes, kRowBytes) == 0)
            continue;
        out += "\x1b[" + std::to_string(row + 1) + ";1H";
        // No attribute byte equals -1, so each written row sets its own colours first; 0x1F gives
        // 0;97;44.
        int attribute = -1;
        for (int column = 0; column < shown_columns; ++column) {
            const uint8_t code = line[2 * column], now = line[2 * column + 1];
            if (now != attribute) {
                attribute = now;
                out += "\x1b[0;" + std::to_string(sgr_colour(now & 15, false)) + ";" +
                       std::to_string(sgr_colour(now >> 4, true)) + "m";
            }
            pc::append_utf8(out, code == 0 ? U' ' : pc::cp437_to_unicode(code));
        }
    }
    if (!out.empty()) out += "\x1b[0m";
    // Cells outside the terminal count as shown too: after it grows, forget() must come first.
    std::memcpy(shown_.data(), cells, shown_.size());
    drawn_ = true;
    return out;
}

}  // namespace host

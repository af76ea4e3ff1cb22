/*
 * Turns one row of text cells into UTF-8. Trailing blanks are trimmed first, then each remaining
 * character byte is translated and appended as one to four bytes.
 */
#include "pc/text_rows.h"

#include "pc/code_page_437.h"

namespace pc {

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // U+00E9 becomes C3 A9: the upper bits, E9h >> 6 = 3, then the low six, 29h.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string text_row_utf8(const uint8_t* cells, int row) {
    const uint8_t* line = cells + size_t(row) * kTextColumns * 2;
    // A row of nothing but blanks brings this down to 0 and gives an empty string.
    int end = kTextColumns;
    while (end > 0 && (line[2 * (end - 1)] == ' ' || line[2 * (end - 1)] == 0)) --end;
    std::string out;
    for (int column = 0; column < end; ++column) {
        const uint8_t code = line[2 * column];
        append_utf8(out, code == 0 ? U' ' : cp437_to_unicode(code));
    }
    return out;
}

}  // namespace pc

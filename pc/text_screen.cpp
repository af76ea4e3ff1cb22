/*
 * Paints the whole picture cell by cell, straight from the character and attribute pairs. Nothing
 * is kept between calls, and a call overwrites all of `out`.
 */
#include "pc/text_screen.h"

namespace pc {

namespace {
constexpr int kColumns = 80, kRows = 25, kCellW = 9, kCellH = TextFont::kHeight;
}  // namespace

void render_text_screen(const uint8_t* cells, const TextFont& font, const TextCursor& cursor,
                        TextScreenPixels& out) {
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const uint8_t ch = cells[(row * kColumns + column) * 2];
            const uint8_t attribute = cells[(row * kColumns + column) * 2 + 1];
            // Attribute 1Eh is colour 14 on colour 1.
            const uint8_t fg = attribute & 0x0F, bg = attribute >> 4;
            const bool line_drawing = ch >= 0xC0 && ch <= 0xDF;
            const bool has_cursor = cursor.shown && cursor.row == row && cursor.column == column;
            for (int y = 0; y < kCellH; ++y) {
                const uint8_t bits = font.row(ch, y);
                const bool cursor_line = has_cursor && y >= cursor.start && y <= cursor.end;
                // Row 1, column 2 starts at pixel 16 * 720 + 18 = 11538.
                uint8_t* p = &out[static_cast<size_t>((row * kCellH + y) * kTextScreenWidth +
                                                      column * kCellW)];
                // Bit 7 is the leftmost pixel. A cursor line is solid foreground, whatever the
                // glyph has there.
                for (int x = 0; x < 8; ++x) p[x] = (cursor_line || (bits & (0x80 >> x))) ? fg : bg;
                p[8] = (cursor_line || (line_drawing && (bits & 1))) ? fg : bg;
            }
        }
    }
}

}  // namespace pc

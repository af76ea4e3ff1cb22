// Text as the video BIOS writes it, in both of the machine's modes:
//
//   03h  80 × 25 cells at B800:0000, a character byte and an attribute byte
//        each (attribute: bits 0-3 foreground, 4-6 background, 7 blink, shown
//        as a bright background);
//   13h  40 × 25 cells of 8 × 8 pixels drawn into A000:0000 with the machine's
//        own font (font8x8.h): set pixels in the colour, the rest 0; a colour
//        with bit 7 set is XORed onto the frame instead, leaving the rest.
//
// Interrupt 10h functions (AH): 02h set the cursor (DH row, DL column), 03h
// read it (and CX the cursor's shape), 01h set the shape, 06h / 07h scroll a
// window up / down (AL rows, 0 clears it; BH the fill; CH, CL to DH, DL), 08h
// read the character and attribute at the cursor (text mode), 09h write a
// character CX times with attribute or colour BL, 0Ah the same keeping the
// attribute (in mode 13h, the colour BL), 0Eh teletype, 0Fh the mode (AL), its
// columns (AH) and page (BH). One page: BH's page number is ignored.
//
// Teletype: CR goes to column 0, LF down a row, BS left a column (not past 0,
// nothing erased), BEL sounds (counted) and moves nothing; any other code is
// drawn and the cursor advances, to the next row after the last column. A row
// past the last scrolls the screen up one row (8 pixel rows in mode 13h): in
// text mode the new row takes the attribute under the cursor, in mode 13h it is
// colour 0. The console's own rules (tab stops, a C newline) are in
// Machine::print.
#pragma once

#include <cstdint>

#include "pc/regs.h"

namespace pc {

class VideoText {
public:
    static constexpr uint16_t kTextSegment = 0xB800;
    static constexpr int kTextColumns = 80, kGraphicsColumns = 40, kRows = 25;

    // A mode set: the cursor home, the mode's screen cleared unless `keep`.
    void set_mode(uint8_t mode, bool keep);
    uint8_t mode() const { return mode_; }
    int columns() const { return mode_ == 0x13 ? kGraphicsColumns : kTextColumns; }

    // Interrupt 10h's text functions; false for a function not handled here.
    bool call(Regs& regs);

    void teletype(uint8_t ch, uint8_t colour);
    void write_char(uint8_t ch, uint8_t attribute, uint16_t count, bool keep_attribute);
    void set_cursor(int row, int column);
    int cursor_row() const { return row_; }
    int cursor_column() const { return column_; }
    uint16_t cursor_shape() const { return shape_; }
    // Scrolls rows top..bottom, columns left..right up (or down) by `lines`, 0
    // clearing the window; new rows filled with `fill`.
    void scroll(bool up, int lines, uint8_t fill, int top, int left, int bottom, int right);
    // Bells sounded by the teletype.
    uint32_t bells() const { return bells_; }

private:
    void draw_cell(int row, int column, uint8_t ch, uint8_t colour);
    void put(int row, int column, uint8_t ch, uint8_t attribute, bool keep_attribute);
    void move_cell_row(int from, int to, int left, int right);
    void clear_cell_row(int row, int left, int right, uint8_t fill);
    void note_cursor();

    uint8_t mode_ = 0x03;
    int row_ = 0, column_ = 0;
    uint16_t shape_ = 0x0607;  // start line 6, end line 7 (of 8; 14-15 of 16 shown)
    uint32_t bells_ = 0;
};

}  // namespace pc

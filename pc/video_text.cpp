/*
 * Writes characters into guest memory as the BIOS would, as character and attribute pairs or as
 * glyph pixels, depending on the mode last given to set_mode. call unpacks the registers for the
 * cursor, write and scroll methods; these reach the screen through put, move_cell_row and
 * clear_cell_row, where the two modes part. The object holds the mode, cursor and shape, and
 * copies them to the BIOS data area without reading them back, so code that moves the cursor has
 * to finish with note_cursor.
 */
#include "pc/video_text.h"

#include <algorithm>

#include "pc/bios_data.h"
#include "pc/far_ptr.h"
#include "pc/font8x8.h"
#include "pc/guest_memory.h"
#include "pc/video_frame.h"

namespace pc {

namespace {
constexpr uint8_t kBlankAttribute = 0x07;
constexpr int kCell = 8;  // mode 13h: pixels a cell, each way

uint8_t* text_cell(int row, int column) {
    return detail::guest_ram +
           linear_address(VideoText::kTextSegment,
                          static_cast<uint16_t>((row * VideoText::kTextColumns + column) * 2));
}
uint8_t* pixel(int x, int y) {
    return detail::guest_ram +
           linear_address(kVideoSegment, static_cast<uint16_t>(y * kScreenWidth + x));
}
}  // namespace

void VideoText::set_mode(uint8_t mode, bool keep) {
    mode_ = mode;
    row_ = column_ = 0;
    // The attribute matters as much as the space: teletype leaves attributes alone in text mode,
    // so 07h is the colour its characters show in after a clear.
    if (mode == 0x03 && !keep) {
        for (int i = 0; i < kTextColumns * kRows; ++i) {
            uint8_t* cell = text_cell(0, 0) + 2 * i;
            cell[0] = ' ';
            cell[1] = kBlankAttribute;
        }
    }
    bios_data::write8(bios_data::kVideoMode, mode);
    bios_data::write16(bios_data::kColumns, static_cast<uint16_t>(columns()));
    // Stored as the number of the last row, 24, not as a count.
    bios_data::write8(bios_data::kRows, kRows - 1);
    bios_data::write16(bios_data::kCharHeight, mode == 0x13 ? 8 : 16);
    bios_data::write8(bios_data::kActivePage, 0);
    bios_data::write16(bios_data::kCursorShape, shape_);
    note_cursor();
}

void VideoText::note_cursor() {
    // Row in the high byte, column in the low: row 24, column 5 is 1805h. Both must fit a byte,
    // which the clamp in set_cursor and the wrap in teletype ensure.
    bios_data::write16(bios_data::kCursor, static_cast<uint16_t>(row_ << 8 | column_));
}

void VideoText::set_cursor(int row, int column) {
    // Off-screen positions are kept, as the BIOS keeps them: nothing is shown
    // there, and the next character written goes nowhere.
    row_ = std::clamp(row, 0, 255);
    column_ = std::clamp(column, 0, 255);
    note_cursor();
}

void VideoText::draw_cell(int row, int column, uint8_t ch, uint8_t colour) {
    const Glyph8x8& glyph = font8x8()[ch];
    const bool xor_onto = (colour & 0x80) != 0;
    for (int y = 0; y < kCell; ++y) {
        for (int x = 0; x < kCell; ++x) {
            uint8_t* p = pixel(column * kCell + x, row * kCell + y);
            const bool on = (glyph[y] & (0x80 >> x)) != 0;
            if (xor_onto) {
                // Drawing the same glyph again with the same colour restores the frame. Colour 8Fh
                // flips the bits of 0Fh.
                if (on) *p ^= colour & 0x7F;
            } else {
                *p = on ? colour : 0;
            }
        }
    }
}

void VideoText::put(int row, int column, uint8_t ch, uint8_t attribute, bool keep_attribute) {
    // Cells off the screen are dropped here, which is what lets set_cursor accept positions up to
    // 255.
    if (row >= kRows || column >= columns()) return;
    if (mode_ == 0x13) {
        // Pixels have no attribute to keep, so keep_attribute plays no part and the colour is
        // always used.
        draw_cell(row, column, ch, attribute);
        return;
    }
    uint8_t* cell = text_cell(row, column);
    cell[0] = ch;
    if (!keep_attribute) cell[1] = attribute;
}

void VideoText::write_char(uint8_t ch, uint8_t attribute, uint16_t count, bool keep_attribute) {
    // Runs on along the row and down the screen from the cursor, which stays.
    int row = row_, column = column_;
    // Stops after the last row instead of scrolling, however large the count. In text mode, 5
    // characters from column 78 fill columns 78 and 79, then 0 to 2 of the next row.
    for (uint16_t i = 0; i < count && row < kRows; ++i) {
        put(row, column, ch, attribute, keep_attribute);
        if (++column >= columns()) {
            column = 0;
            ++row;
        }
    }
}

void VideoText::teletype(uint8_t ch, uint8_t colour) {
    switch (ch) {
        case '\r': column_ = 0; break;
        case '\n': ++row_; break;
        case '\b':
            if (column_ > 0) --column_;
            break;
        case '\a': ++bells_; break;
        default:
            // The attribute is kept, so `colour` has an effect in mode 13h only.
            put(row_, column_, ch, colour, true);
            if (++column_ >= columns()) {
                column_ = 0;
                ++row_;
            }
            break;
    }
    if (row_ >= kRows) {
        // Read before the scroll moves the cells. The column is limited because set_cursor may
        // have left it past the row's end.
        const uint8_t fill =
            mode_ == 0x13 ? 0 : text_cell(kRows - 1, std::min(column_, kTextColumns - 1))[1];
        scroll(true, 1, fill, 0, 0, kRows - 1, columns() - 1);
        // A cursor placed far below the screen, say at row 200, also comes back to row 24 after a
        // single scroll.
        row_ = kRows - 1;
    }
    note_cursor();
}

void VideoText::move_cell_row(int from, int to, int left, int right) {
    if (mode_ == 0x13) {
        for (int y = 0; y < kCell; ++y) {
            // A row of cells is 8 separate runs of pixels, 320 bytes apart. With right = 39 the
            // end is x = 320, the next line's start; on the bottom line that is offset 64000,
            // which still fits 16 bits.
            std::copy(pixel(left * kCell, from * kCell + y),
                      pixel((right + 1) * kCell, from * kCell + y),
                      pixel(left * kCell, to * kCell + y));
        }
        return;
    }
    // scroll moves by at least one row, so source and destination never overlap.
    std::copy(text_cell(from, left), text_cell(from, right + 1), text_cell(to, left));
}

void VideoText::clear_cell_row(int row, int left, int right, uint8_t fill) {
    if (mode_ == 0x13) {
        for (int y = 0; y < kCell; ++y) {
            std::fill(pixel(left * kCell, row * kCell + y),
                      pixel((right + 1) * kCell, row * kCell + y), fill);
        }
        return;
    }
    for (int c = left; c <= right; ++c) {
        text_cell(row, c)[0] = ' ';
        text_cell(row, c)[1] = fill;
    }
}

void VideoText::scroll(bool up, int lines, uint8_t fill, int top, int left, int bottom, int right) {
    // Windows reaching past the screen are cut to it; one that lies wholly outside, or is
    // inverted, does nothing.
    bottom = std::min(bottom, kRows - 1);
    right = std::min(right, columns() - 1);
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    if (lines <= 0 || lines > height) lines = height;  // 0: the whole window
    // Copying starts at the edge the rows move towards, so each row is read before it is
    // overwritten. Rows 0..24 up by 3 copy 3 to 0 through 24 to 21, then clear 22..24. When
    // `lines` equals the height, nothing is copied and only the clearing is left.
    if (up) {
        for (int r = top; r + lines <= bottom; ++r) move_cell_row(r + lines, r, left, right);
        for (int r = bottom - lines + 1; r <= bottom; ++r) clear_cell_row(r, left, right, fill);
    } else {
        for (int r = bottom; r - lines >= top; --r) move_cell_row(r - lines, r, left, right);
        for (int r = top; r < top + lines; ++r) clear_cell_row(r, left, right, fill);
    }
}

bool VideoText::call(Regs& regs) {
    const uint8_t ah = static_cast<uint8_t>(regs.ax >> 8);
    const uint8_t al = static_cast<uint8_t>(regs.ax);
    const uint8_t bl = static_cast<uint8_t>(regs.bx);
    const uint8_t bh = static_cast<uint8_t>(regs.bx >> 8);
    switch (ah) {
        case 0x01:
            // Each byte keeps its low five bits: CX = 2607h is stored as 0607h.
            shape_ = regs.cx & 0x1F1F;
            bios_data::write16(bios_data::kCursorShape, shape_);
            return true;
        case 0x02: set_cursor(regs.dx >> 8, regs.dx & 0xFF); return true;
        case 0x03:
            regs.dx = static_cast<uint16_t>(row_ << 8 | column_);
            regs.cx = shape_;
            return true;
        case 0x06:
        case 0x07:
            scroll(ah == 0x06, al, bh, regs.cx >> 8, regs.cx & 0xFF, regs.dx >> 8, regs.dx & 0xFF);
            return true;
        case 0x08:
            if (mode_ == 0x03 && row_ < kRows && column_ < kTextColumns) {
                const uint8_t* cell = text_cell(row_, column_);
                // Attribute in AH, character in AL.
                regs.ax = static_cast<uint16_t>(cell[1] << 8 | cell[0]);
            } else {
                regs.ax = 0;  // graphics-mode characters are not read back
            }
            return true;
        case 0x09: write_char(al, bl, regs.cx, false); return true;
        case 0x0A: write_char(al, bl, regs.cx, mode_ != 0x13); return true;
        case 0x0E: teletype(al, bl); return true;
        case 0x0F:
            // Text mode 03h gives 5003h: 80 columns, mode 3.
            regs.ax = static_cast<uint16_t>(columns() << 8 | mode_);
            regs.bx &= 0x00FF;  // page 0
            return true;
        // The registers are left as they came, so the caller can still act on the function; set
        // mode, 00h, takes this path.
        default: return false;
    }
}

}  // namespace pc

// The 80 × 25 text screen drawn in a terminal's character cells: each cell's
// character through code page 437 as UTF-8, its colours as the terminal's
// sixteen (SGR 30-37 and 90-97 for the foreground, 40-47 and 100-107 for the
// background: attribute bit 7 is a bright background, as the adapter shows
// it). Only the rows that changed since the last drawing are written again,
// each from its first column, and only as much of the screen as the terminal
// holds. No terminal here: the bytes are the caller's to write.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace host {

// An SGR colour number for colour `c` (0..15 of the adapter's order: bit 0
// blue, bit 2 red) as a foreground (30/90 + ...) or a background (40/100 + ...).
int sgr_colour(uint8_t c, bool background);

class TextCells {
public:
    // The bytes that bring a terminal of `columns` × `rows` cells, showing
    // what the last call drew, to `cells` (80 × 25 character and attribute
    // pairs). After forget(), every row.
    std::string draw(const uint8_t* cells, int columns, int rows);
    void forget() { drawn_ = false; }

private:
    std::array<uint8_t, 80 * 25 * 2> shown_{};
    bool drawn_ = false;
};

}  // namespace host

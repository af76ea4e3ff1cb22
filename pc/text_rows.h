// The text screen's characters as UTF-8, row by row: what a state dump, a key
// script's `expect text` and the terminal read of the 80 × 25 cells.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

inline constexpr int kTextColumns = 80, kTextRows = 25;

// Appends code point `c` to `out` in UTF-8.
void append_utf8(std::string& out, char32_t c);

// Row `row` (0..24) of `cells` (80 × 25 character and attribute pairs) as
// UTF-8 through code page 437, character 00h as a space (it shows blank), the
// blanks at its end left off.
std::string text_row_utf8(const uint8_t* cells, int row);

}  // namespace pc

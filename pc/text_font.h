// The 8 × 16 character shapes the text screen is drawn with, in code page 437
// order, and where they come from.
//
// Debian's console fonts (package console-setup-linux, public domain) are read
// at run time: a PSF file, version 1 or 2, gzip-compressed or not, 8 pixels
// wide and 16 high, its characters found through its Unicode table. Characters
// a font lacks, and every character when no font can be read, come from the
// machine's own shapes (font8x8.h) at 16 rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

struct TextFont {
    static constexpr int kHeight = 16;
    std::vector<uint8_t> rows;  // 256 × 16 rows, bit 7 the leftmost pixel
    uint8_t row(uint8_t ch, int y) const { return rows[static_cast<size_t>(ch) * kHeight + y]; }
};

// The machine's own shapes.
TextFont builtin_text_font();
// The font in `path`, or the built-in one with `why` saying what was wrong.
TextFont load_text_font(const std::string& path, std::string& why);
// The same from the bytes of a PSF file (uncompressed).
TextFont text_font_from_bytes(const std::vector<uint8_t>& bytes, std::string& why);
// The console font Debian installs, read once; the built-in one without it.
const TextFont& console_text_font();
// The VGA shapes with the fullest set of code page 437 characters, the double
// lines among them.
inline constexpr const char* kConsoleFontPath = "/usr/share/consolefonts/FullGreek-VGA16.psf.gz";

}  // namespace pc

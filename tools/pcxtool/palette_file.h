// A palette to map pictures to (from-png --palette): the 256 colours of a PCX,
// the PLTE of a PNG, or the colours of a GIMP palette (.gpl, text), told
// apart by their first bytes. Every file is read bounded and judged before
// use: a hostile one gets one sentence in PaletteError.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace pcxtool {

class PaletteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct GivenPalette {
    std::array<uint8_t, 768> rgb{};  // 8-bit RGB triples; black past `count`
    int count = 0;                   // the colours pictures are mapped to: 1..256
};

// The palette in `file` (its bytes). Throws PaletteError.
GivenPalette parse_palette(const std::vector<uint8_t>& file);

// The palette in the file at `path`; throws PaletteError naming the file.
GivenPalette read_palette_file(const std::string& path);

}  // namespace pcxtool

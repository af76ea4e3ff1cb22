// PNG in and out through libpng.
//
// Reading keeps what a PCX can use exactly: a palette picture's own indices
// and palette (so that a PNG written by to-png comes back byte for byte), and
// for every picture its colours as RGBA and the pixel aspect its pHYs gives.
// Writing makes a palette PNG whose pHYs says the pixels' shape.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pcxtool {

class PngError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SourcePicture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width × height × (R, G, B, A), not premultiplied
    // Pixels per unit across and down, from pHYs; equal when the PNG has none.
    uint32_t ppu_x = 1, ppu_y = 1;
    // A palette picture without transparency: its indices and 256-entry palette.
    std::optional<std::vector<uint8_t>> indices;
    std::array<uint8_t, 768> palette{};  // a palette picture's PLTE, black past its end
    int palette_entries = 0;             // PLTE's colours (0: no palette picture)
};

// The PNG held in `file`. Throws PngError with one sentence: not a PNG,
// damaged (image data that ends before the picture its header describes), or
// larger than the tool reads (kMaxPixels).
SourcePicture read_png(const std::vector<uint8_t>& file);

// `indices` holds width × height entries of `palette_rgb8` (256 triples).
// Throws PngError.
std::vector<uint8_t> encode_png(const uint8_t* indices, uint32_t width, uint32_t height,
                                const uint8_t* palette_rgb8, uint32_t ppu_x, uint32_t ppu_y);

}  // namespace pcxtool

// A PNG file read back for a test to check, with libpng: its size, its
// palette, the pixel shape its pHYs chunk gives, and its pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct PngColour {
    uint8_t red = 0, green = 0, blue = 0;
};

struct PngFile {
    std::string error;  // empty when the file was read to its end
    uint32_t width = 0, height = 0;
    bool indexed = false;  // palette colours: a pixel is an index
    std::vector<PngColour> palette;
    // pHYs: pixels per unit across and down; the unit 0 (none: only the
    // shape) or 1 (the metre); -1 when the file has no such chunk.
    uint32_t phys_x = 0, phys_y = 0;
    int phys_unit = -1;
    // The rows one after another: as stored (read_png: an indexed file's
    // indexes) or three bytes a pixel (read_png_rgb).
    std::vector<uint8_t> pixels;
};

// The file as it is stored; on failure `error` says why.
PngFile read_png(const std::string& path);
// The file with every pixel as 8-bit red, green, blue, whatever it stores.
PngFile read_png_rgb(const std::string& path);

}  // namespace testing_support

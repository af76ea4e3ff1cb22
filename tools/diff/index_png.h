// The indexes of a palette PNG (the state dump's screen.png), and an RGB PNG
// written whole: the two PNG jobs of the diff, through libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wave_diff {

// The 8-bit palette indexes of the PNG at `path`, which must be `width` ×
// `height`; false with the reason.
bool read_index_png(const std::string& path, uint32_t width, uint32_t height,
                    std::vector<uint8_t>& indexes, std::string& why);

// `rgb` (width × height × 3) as a PNG at `path`, replaced whole; false with the reason.
bool write_rgb_png(const std::string& path, const std::vector<uint8_t>& rgb, uint32_t width,
                   uint32_t height, std::string& why);

}  // namespace wave_diff

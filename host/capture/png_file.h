// PNG files of the machine's pictures: the 320 × 200 frame and off-screen
// buffers as indexed images with the DAC's colours as their palette, and small
// RGB pictures (the palette grid). The frame's pixels are 5 wide for 6 high on
// a 4:3 display; `aspect_5_6` says so in a pHYs chunk, so viewers that read it
// show the picture's true shape.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

using RgbPalette = std::array<std::array<uint8_t, 3>, 256>;

// The PNG bytes of `width` × `height` palette indexes.
std::vector<uint8_t> encode_indexed_png(const uint8_t* indexes, int width, int height,
                                        const RgbPalette& palette, bool aspect_5_6);
// The PNG bytes of `width` × `height` RGB pixels, 3 bytes each.
std::vector<uint8_t> encode_rgb_png(const uint8_t* rgb, int width, int height);

}  // namespace host

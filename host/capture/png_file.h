// PNG files of the machine's pictures: the 320 × 200 frame and off-screen
// buffers, and the 720 × 400 text screen, as indexed images with the DAC's
// colours as their palette, and small RGB pictures (the palette grid). Both
// screens fill a 4:3 display, so the frame's pixels are 5 wide for 6 high and
// the text screen's 20 wide for 27 high; a pHYs chunk says so, and viewers that
// read it show the picture's true shape.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

using RgbPalette = std::array<std::array<uint8_t, 3>, 256>;

// A pixel's shape as pHYs holds it: pixels per unit across and down, no unit
// (so a pixel is `down` wide for `across` high); zero for no chunk.
struct PixelShape {
    uint32_t across = 0, down = 0;
};
inline constexpr PixelShape kSquarePixels{};
inline constexpr PixelShape kFramePixels{6, 5};   // 320 × 200 at 4:3
inline constexpr PixelShape kTextPixels{27, 20};  // 720 × 400 at 4:3

// The PNG bytes of `width` × `height` palette indexes.
std::vector<uint8_t> encode_indexed_png(const uint8_t* indexes, int width, int height,
                                        const RgbPalette& palette, PixelShape shape);
// The PNG bytes of `width` × `height` RGB pixels, 3 bytes each.
std::vector<uint8_t> encode_rgb_png(const uint8_t* rgb, int width, int height);

}  // namespace host

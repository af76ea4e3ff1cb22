// The gallery's pictures and sprites: three full-screen pictures (a lighthouse
// at sunset, a ringed planet over a chequered plain, the sea floor), a
// transparent frame to lay over them and three sprites (a clownfish, a stone of
// a sunken wall, the mouse arrow), all on one designed palette, drawn for the
// monitor's 5:6 pixels (round is round at 4:3) from integer arithmetic only,
// so every build draws the same pixels.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace picture {

struct GalleryPicture {
    std::string name;  // the file name the gallery opens
    uint16_t width, height;
    std::vector<uint8_t> pixels;  // width × height indexes, top row first
};

// Colours the gallery relies on.
inline constexpr uint8_t kGalleryFishKey = 250;    // the fish's and the arrow's transparent colour
inline constexpr uint8_t kGalleryArrowBody = 249;  // the mouse arrow's fill, recoloured on a click
inline constexpr uint8_t kGalleryWhite = 255;

std::array<uint8_t, 768> gallery_palette();
std::vector<GalleryPicture> gallery_pictures();
// Whether the engine's star, snow or rain fields draw in colour `c` (no picture uses it).
bool gallery_reserved_colour(uint8_t c);

}  // namespace picture

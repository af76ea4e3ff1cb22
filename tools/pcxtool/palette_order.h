// The palette rules every 256-colour picture we make keeps, whatever found its
// colours (libimagequant in pcxtool, our own quantiser in the page): exact
// colours where there are few enough, the order for a smaller PCX, colour 0
// black (quantise.h says why).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace pcxtool {

struct Indexed {
    std::vector<uint8_t> pixels;  // 320 × 200 (320 wide, any rows, inside shared_palette)
    std::array<uint8_t, 768> palette{};
};

// `rgb` (3 bytes a pixel, 320 wide, any number of rows: a set of pictures one
// under the other, for one palette) in its own colours, in the order of their
// RGB values; none when it holds more than `colours`.
std::optional<Indexed> exact_colours(const std::vector<uint8_t>& rgb, int colours);

// Renumbers the colours of `picture` for size (the colours with the most lone
// pixels first); the pixels' colours do not change.
void order_for_size(Indexed& picture);

// Makes index 0 black (a black in use, or a spare entry), else the darkest
// colour in use; the pixels' colours do not change.
void put_darkest_first(Indexed& picture);

}  // namespace pcxtool

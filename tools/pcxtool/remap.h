// A picture mapped to a palette it is given (from-png --palette, and each
// picture of --shared-palette): every pixel becomes the nearest of the
// palette's colours, with Floyd–Steinberg dithering at the level asked for.
// The palette is kept as it is, index for index, so that pictures mapped to
// one palette share it exactly (a fade from one to the other changes no
// colour register but the ones it means to).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/pcxtool/quantise.h"

namespace pcxtool {

// `rgb`: 320 × 200 × 3 bytes; `palette`: 256 triples of which the first
// `count` (1..256) are chosen from; `dither` 0..1.
Indexed to_given_palette(const std::vector<uint8_t>& rgb, const std::array<uint8_t, 768>& palette,
                         int count, float dither);

}  // namespace pcxtool

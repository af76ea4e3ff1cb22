// From the screen's RGB to 256 palette indices.
//
// A picture of 256 colours or fewer keeps them exactly; any other is quantised
// by libimagequant, with Floyd–Steinberg dithering at the level asked for.
// Either way the palette is then ordered for size: in the PCX encoding a lone
// pixel of a colour below 192 takes one byte and one of 192 or above two, so
// the colours with the most lone pixels get the low indices. Last, index 0 is
// made black, or where all 256 are used the darkest colour: the engine and the
// demo fill what nothing covers with colour 0 (the rows the wave uncovers).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/pcxtool/palette_order.h"

namespace pcxtool {

// `rgb`: 320 × 200 × 3 bytes. `dither` 0..1; `colours` 2..256.
Indexed to_palette(const std::vector<uint8_t>& rgb, float dither, int colours);

// One palette for a set of screens (each 320 × 200 × 3 bytes), found as for one
// picture over all of them: exact where they hold 256 colours or fewer in all,
// ordered for size, colour 0 black (or the darkest). Map each with
// to_given_palette (remap.h).
std::array<uint8_t, 768> shared_palette(const std::vector<std::vector<uint8_t>>& screens);

}  // namespace pcxtool

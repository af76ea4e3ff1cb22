// 256 colours from the screen's RGB with no library: for the page, where
// libimagequant is not to be had. A picture of 256 colours or fewer keeps
// them exactly; any other gets 255 colours by median cut (the box of colours
// whose widest side, weighted as the eye weighs red, green and blue, is the
// widest is split at its pixels' median, until there are 255), each pixel
// the nearest of them; the spare entry is colour 0, black. Then the palette
// rules every picture of ours keeps (palette_order.h).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/pcxtool/palette_order.h"

namespace pcxtool {

// `rgb`: 320 × 200 × 3 bytes.
Indexed to_palette_of_our_own(const std::vector<uint8_t>& rgb);

}  // namespace pcxtool

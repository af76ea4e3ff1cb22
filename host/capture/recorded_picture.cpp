/*
 * Copies a presented frame's pixels and works out its 256 colours.
 */
#include "host/capture/recorded_picture.h"

#include <cstring>

namespace host {

void RecordedPicture::take(const pc::Frame& frame) {
    std::memcpy(pixels.data(), frame.pixels, pixels.size());
    for (size_t i = 0; i < 256; ++i) {
        // The mask applies to the index: under 0x0F, index 0x13 shows register 3.
        const pc::DacColor c = (*frame.dac)[i & frame.pixel_mask];
        colours[3 * i] = pc::expand_6_to_8(c.r);
        colours[3 * i + 1] = pc::expand_6_to_8(c.g);
        colours[3 * i + 2] = pc::expand_6_to_8(c.b);
    }
}

}  // namespace host

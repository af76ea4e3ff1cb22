#include "host/capture/recorded_picture.h"

#include <cstring>

namespace pc {

void RecordedPicture::take(const Frame& frame) {
    std::memcpy(pixels.data(), frame.pixels, pixels.size());
    for (size_t i = 0; i < 256; ++i) {
        const DacColor c = (*frame.dac)[i & frame.pixel_mask];
        colours[3 * i] = expand_6_to_8(c.r);
        colours[3 * i + 1] = expand_6_to_8(c.g);
        colours[3 * i + 2] = expand_6_to_8(c.b);
    }
}

}  // namespace pc

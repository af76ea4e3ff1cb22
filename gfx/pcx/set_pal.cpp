#include "gfx/pcx/pcx.h"

namespace gfx {

namespace {
constexpr uint16_t kPixelMask = 0x3C6, kWriteIndex = 0x3C8, kData = 0x3C9;
}

void set_pal(const uint8_t* pal_buf) {
    for (int i = 0; i < 256; ++i) {
        // The mask and the index go out for every register: the loop does not
        // lean on the DAC stepping to the next entry by itself.
        dos::outp(kPixelMask, 0xFF);
        dos::outp(kWriteIndex, static_cast<uint8_t>(i));
        // 8-bit channels to the DAC's 6 bits: 0..3 give 0, 252..255 give 63.
        dos::outp(kData, pal_buf[3 * i] >> 2);
        dos::outp(kData, pal_buf[3 * i + 1] >> 2);
        dos::outp(kData, pal_buf[3 * i + 2] >> 2);
    }
}

}  // namespace gfx

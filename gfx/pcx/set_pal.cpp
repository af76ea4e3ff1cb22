#include "gfx/pcx/pcx.h"

namespace gfx {

namespace {
constexpr uint16_t kPixelMask = 0x3C6, kWriteIndex = 0x3C8, kData = 0x3C9;
}

void set_pal(const uint8_t* pal_buf) {
    // The 1280 writes, in order, handed to the machine in one call.
    dos::PortWrite writes[256 * 5];
    for (int i = 0; i < 256; ++i) {
        dos::PortWrite* w = writes + 5 * i;
        // The mask and the index go out for every register: the loop does not
        // lean on the DAC stepping to the next entry by itself.
        w[0] = {kPixelMask, 0xFF};
        w[1] = {kWriteIndex, static_cast<uint8_t>(i)};
        // 8-bit channels to the DAC's 6 bits: 0..3 give 0, 252..255 give 63.
        w[2] = {kData, static_cast<uint8_t>(pal_buf[3 * i] >> 2)};
        w[3] = {kData, static_cast<uint8_t>(pal_buf[3 * i + 1] >> 2)};
        w[4] = {kData, static_cast<uint8_t>(pal_buf[3 * i + 2] >> 2)};
    }
    dos::outp_sequence(writes, 256 * 5);
}

}  // namespace gfx

#include "gfx/pcx/pcx.h"

namespace gfx {

namespace {
constexpr uint16_t kPixelMask = 0x3C6, kWriteIndex = 0x3C8, kData = 0x3C9;
}

void set_pal(const uint8_t* pal_buf) {
    // The 1280 writes, in order, handed to the machine in one call.
    uint16_t ports[256 * 5];
    uint8_t values[256 * 5];
    for (int i = 0; i < 256; ++i) {
        uint16_t* port = ports + 5 * i;
        uint8_t* value = values + 5 * i;
        // The mask and the index go out for every register: the loop does not
        // lean on the DAC stepping to the next entry by itself.
        port[0] = kPixelMask;
        value[0] = 0xFF;
        port[1] = kWriteIndex;
        value[1] = static_cast<uint8_t>(i);
        // 8-bit channels to the DAC's 6 bits: 0..3 give 0, 252..255 give 63.
        for (int c = 0; c < 3; ++c) {
            port[2 + c] = kData;
            value[2 + c] = static_cast<uint8_t>(pal_buf[3 * i + c] >> 2);
        }
    }
    dos::outp_sequence(ports, values, 256 * 5);
}

}  // namespace gfx

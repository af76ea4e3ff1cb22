#include "gfx/palette/palette.h"

namespace gfx {

namespace {

constexpr uint16_t kPixelMask = 0x3C6, kReadIndex = 0x3C7, kWriteIndex = 0x3C8, kData = 0x3C9;

// Channels and indexes go out as their bit patterns: a signed byte of -1 is FFh.
constexpr uint8_t as_byte(int8_t v) {
    return static_cast<uint8_t>(v);
}

void write_register(uint8_t index, int8_t r, int8_t g, int8_t b) {
    // FFh before every register: all 8 bits of a pixel select its entry.
    dos::outp(kPixelMask, 0xFF);
    dos::outp(kWriteIndex, index);
    dos::outp(kData, as_byte(r));
    dos::outp(kData, as_byte(g));
    dos::outp(kData, as_byte(b));
}

}  // namespace

void change_pal(int8_t colore, int8_t r, int8_t g, int8_t b) {
    write_register(as_byte(colore), r, g, b);
}

void read_pal(int8_t colore, int8_t* r, int8_t* g, int8_t* b) {
    dos::outp(kPixelMask, 0xFF);
    dos::outp(kReadIndex, as_byte(colore));
    // The DAC hands the channels back in the order red, green, blue.
    *r = static_cast<int8_t>(dos::inp(kData));
    *g = static_cast<int8_t>(dos::inp(kData));
    *b = static_cast<int8_t>(dos::inp(kData));
}

void set_palette(const PAL* pal_buf) {
    for (int i = 0; i < 256; ++i) {
        const PAL& entry = pal_buf[i];
        write_register(static_cast<uint8_t>(i), entry.r, entry.g, entry.b);
    }
}

}  // namespace gfx

#include "gfx/pcx/pcx.h"
#include "gfx/pcx/pcx_header.h"
#include "gfx/video/video.h"

namespace gfx {

namespace {

// The output side of spritebuffer: the rectangle's write offset and column.
//
// A header's sizes are untrusted, and the loop's bound is only tested before
// each code byte, so a 16-bit offset that wraps could step over it for ever.
// The walk therefore stops where the offset would pass 65535. A rectangle that
// lies in the 64000-byte buffer never gets there: the offset is always a pixel's
// offset or one past it, and all of that rectangle's pixels (its last run's tail
// included) are below 64000. It does end on any input: every pixel raises the
// offset by 1, a row change brings it to the next row's start (a net 320 per
// row, whatever the width), and after the end of the file every code byte
// places 63 pixels.
//
// Pixels at offset 64000 or beyond (counted from destscreen) lie outside the
// destination and are dropped.
//
// Rows of a PCX file hold bytesperline bytes, the width rounded up to an even
// count: an odd-width picture ends each row with a pad byte. Those bytes are
// no pixels and are passed over, so an odd-width sprite stands upright.
struct SpriteWalk {
    far_ptr<int8_t> dest;
    uint16_t offset;
    uint16_t padding = 0;  // bytes after each row's pixels
    int16_t pw = 0;
    uint16_t skipped = 0;
    bool wrapped = false;

    void place(uint8_t v) {
        // pw against the unsigned width, as the 16-bit int meets unsigned.
        if (static_cast<uint16_t>(pw) == width) {
            if (skipped < padding) {
                ++skipped;
                return;
            }
            skipped = 0;
            const int32_t next = int32_t{offset} + 320 - int32_t{width};
            if (next > 0xFFFF) {
                wrapped = true;
                return;
            }
            offset = static_cast<uint16_t>(
                next);  // never below 0: a row change follows a row of `width` pixels
            pw = 0;
        }
        pw = static_cast<int16_t>(pw + 1);
        if (offset < kScreenBytes) putoffpixel(offset, static_cast<int8_t>(v), dest);
        if (offset == 0xFFFF) {
            wrapped = true;
            return;
        }
        offset = static_cast<uint16_t>(offset + 1);
    }
};

// Just past the rectangle's last pixel, from the current globals, modulo 65536.
uint16_t bound(int16_t x, int16_t y) {
    return static_cast<uint16_t>((static_cast<uint16_t>(y) + height) * 320u +
                                 static_cast<uint16_t>(x) + width);
}

}  // namespace

int16_t spritebuffer(const char* nomefile, int16_t x, int16_t y, int16_t pal,
                     far_ptr<int8_t> destscreen) {
    SpriteWalk walk{destscreen, 0};
    read_header(nomefile);
    dos::FILE* f = dos::fopen(nomefile, "rb");
    if (f == nullptr) return 2;

    uint8_t header[128] = {};  // what a short file does not hold reads 0
    dos::fread(header, 1, sizeof header, f);
    const uint16_t bytesperline = detail::decode_pcx_header(header).bytesperline;
    walk.padding = bytesperline > width ? static_cast<uint16_t>(bytesperline - width) : uint16_t{0};

    dos::fseek(f, 0, SEEK_END);
    const int32_t filesize = dos::ftell(f);
    uint8_t palette[768] = {};  // what a file shorter than a palette does not hold stays 0
    if (pal == 1) {
        dos::fseek(f, filesize - 768, SEEK_SET);
        dos::fread(palette, 1, sizeof palette, f);
    }
    dos::fseek(f, 128, SEEK_SET);
    if (pal == 1) set_pal(palette);

    height = static_cast<uint16_t>(height - 1);
    walk.offset = static_cast<uint16_t>(static_cast<uint16_t>(y) * 320u + static_cast<uint16_t>(x));
    while (!walk.wrapped && walk.offset < bound(x, y)) {
        // At the end of the file fgetc gives −1, the byte 255: a run of 63 of colour 255.
        const auto b = static_cast<uint8_t>(dos::fgetc(f));
        if (b >= 192) {
            const auto v = static_cast<uint8_t>(dos::fgetc(f));
            for (int n = b - 192; n > 0 && !walk.wrapped; --n) walk.place(v);
        } else {
            walk.place(b);
        }
    }
    dos::fclose(f);
    return 1;
}

}  // namespace gfx

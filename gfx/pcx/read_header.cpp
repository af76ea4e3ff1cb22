/*
 * Reads the first 128 bytes of a picture file and turns its window into the shared width and
 * height; the decoding step works on bytes in memory and touches neither the file nor those
 * globals.
 */
#include "gfx/pcx/pcx_header.h"
#include "gfx/pcx/picture_file.h"

namespace gfx {

namespace detail {

namespace {
uint16_t le16(const uint8_t (&b)[128], size_t at) {
    // The low byte comes first: 3Fh, 01h gives 63 + 256 = 319.
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

// N comes from the destination array, so at + N must stay within 128; rsvd2 ends exactly there (74
// + 54).
template <size_t N>
void copy_bytes(uint8_t (&to)[N], const uint8_t (&b)[128], size_t at) {
    for (size_t i = 0; i < N; ++i) to[i] = b[at + i];
}
}  // namespace

PCXHeader decode_pcx_header(const uint8_t (&bytes)[128]) {
    PCXHeader h{};
    h.id = bytes[0];
    h.version = bytes[1];
    h.rle = bytes[2];
    h.bpp = bytes[3];
    h.xstart = le16(bytes, 4);
    h.ystart = le16(bytes, 6);
    h.xend = le16(bytes, 8);
    h.yend = le16(bytes, 10);
    h.hres = le16(bytes, 12);
    h.vres = le16(bytes, 14);
    copy_bytes(h.pal, bytes, 16);
    h.rsvd1 = bytes[64];
    h.nbitp = bytes[65];
    h.bytesperline = le16(bytes, 66);
    h.paltype = le16(bytes, 68);
    h.hsize = le16(bytes, 70);
    h.vsize = le16(bytes, 72);
    copy_bytes(h.rsvd2, bytes, 74);
    return h;
}

}  // namespace detail

int16_t read_header(const char* filename) {
    dos::FILE* f = dos::fopen(filename, "rb");
    if (f == nullptr) {
        dos::printf(detail::kNotFoundMessage, filename ? filename : "");
        // Same result as success: width and height still hold the previous picture's size.
        return 1;
    }
    // A file shorter than the header leaves the rest of it at 0.
    uint8_t bytes[128] = {};
    dos::fread(bytes, 1, sizeof bytes, f);
    const PCXHeader header = detail::decode_pcx_header(bytes);
    // Both edges are inclusive, hence the + 1: 0 to 319 gives 320, and an empty file gives 1 × 1.
    width = static_cast<uint16_t>(header.xend - header.xstart + 1);
    height = static_cast<uint16_t>(header.yend - header.ystart + 1);
    dos::fclose(f);
    return 1;
}

}  // namespace gfx

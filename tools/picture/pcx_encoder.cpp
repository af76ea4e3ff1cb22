#include "tools/picture/pcx_encoder.h"

#include <stdexcept>

namespace picture {

namespace {

constexpr uint8_t kRunFlag = 0xC0;  // the top two bits mark a count byte
constexpr uint32_t kMaxRun = 63;    // what the six low bits can count

void put_u16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put_zeros(std::vector<uint8_t>& out, uint32_t n) {
    out.insert(out.end(), n, 0);
}

void put_header(std::vector<uint8_t>& out, uint16_t width, uint16_t height,
                uint16_t bytes_per_line) {
    out.push_back(10);  // manufacturer: ZSoft
    out.push_back(5);   // version 5: 256 colours, palette after the picture
    out.push_back(1);   // encoding: run-length
    out.push_back(8);   // bits per pixel in the one plane
    put_u16(out, 0);    // xmin
    put_u16(out, 0);    // ymin
    put_u16(out, static_cast<uint16_t>(width - 1));   // xmax, inclusive
    put_u16(out, static_cast<uint16_t>(height - 1));  // ymax, inclusive
    // Resolution of the creating device. Readers ignore it; we give the size of
    // the 320×200 screen the picture is made for, as the DOS paint programs did.
    put_u16(out, 320);
    put_u16(out, 200);
    put_zeros(out, 48);  // 16-colour EGA palette, unused at 8 bits per pixel
    out.push_back(0);    // reserved
    out.push_back(1);    // planes
    put_u16(out, bytes_per_line);
    put_u16(out, 1);  // palette info: colour
    put_u16(out, 0);  // horizontal screen size: not given
    put_u16(out, 0);  // vertical screen size: not given
    put_zeros(out, kPcxHeaderBytes - static_cast<uint32_t>(out.size()));
}

void put_run(std::vector<uint8_t>& out, uint8_t value, uint32_t count) {
    if (count == 1 && value < kRunFlag) {
        out.push_back(value);
        return;
    }
    out.push_back(static_cast<uint8_t>(kRunFlag | count));
    out.push_back(value);
}

// One scan line of `n` bytes; runs stop at its end.
void put_line(std::vector<uint8_t>& out, const uint8_t* line, uint32_t n) {
    uint32_t i = 0;
    while (i < n) {
        const uint8_t value = line[i];
        uint32_t count = 1;
        while (i + count < n && count < kMaxRun && line[i + count] == value) ++count;
        put_run(out, value, count);
        i += count;
    }
}

}  // namespace

std::vector<uint8_t> encode_pcx_256(const uint8_t* pixels, uint16_t width, uint16_t height,
                                    const uint8_t palette_rgb8[768]) {
    if (width == 0 || height == 0) throw std::invalid_argument("PCX picture has no pixels");
    if (pixels == nullptr || palette_rgb8 == nullptr)
        throw std::invalid_argument("PCX picture without pixels or palette");

    const uint32_t bytes_per_line = (uint32_t{width} + 1) & ~uint32_t{1};
    std::vector<uint8_t> out;
    out.reserve(kPcxHeaderBytes + 2u * bytes_per_line * height + 1 + kPcxPaletteBytes);
    put_header(out, width, height, static_cast<uint16_t>(bytes_per_line));

    std::vector<uint8_t> line(bytes_per_line, 0);  // the pad byte, if any, stays 0
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = pixels + static_cast<size_t>(y) * width;
        line.assign(row, row + width);
        line.resize(bytes_per_line, 0);
        put_line(out, line.data(), bytes_per_line);
    }

    out.push_back(kPcxPaletteMarker);
    out.insert(out.end(), palette_rgb8, palette_rgb8 + kPcxPaletteBytes);
    return out;
}

}  // namespace picture

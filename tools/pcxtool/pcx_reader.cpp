/*
 * Reads PCX files: loads the bytes, splits them into header, body and palette, and decodes a
 * 256-colour body into indices. The layout step checks sizes alone, so it also serves callers that
 * only want the palette; the decoder starts from that layout and refuses what it cannot read.
 * Limits are tested before buffers are taken, and the rows are unpacked with their padding first,
 * then copied without it.
 */
#include "tools/pcxtool/pcx_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/files/bounded_read.h"

namespace pcxtool {

namespace {

// Low byte first: 0x3F, 0x01 gives 0x013F, or 319. The caller makes sure that at + 1 is inside the
// file.
uint16_t u16_at(const std::vector<uint8_t>& f, size_t at) {
    return static_cast<uint16_t>(f[at] | (f[at + 1] << 8));
}

// Reads up to offset 73, so the file must already be known to hold a whole header.
PcxHeader decode_header(const std::vector<uint8_t>& f) {
    PcxHeader h;
    h.manufacturer = f[0];
    h.version = f[1];
    h.encoding = f[2];
    h.bits_per_pixel = f[3];
    h.xmin = u16_at(f, 4);
    h.ymin = u16_at(f, 6);
    h.xmax = u16_at(f, 8);
    h.ymax = u16_at(f, 10);
    h.hres = u16_at(f, 12);
    h.vres = u16_at(f, 14);
    h.planes = f[65];
    h.bytes_per_line = u16_at(f, 66);
    h.palette_info = u16_at(f, 68);
    h.hscreen = u16_at(f, 70);
    h.vscreen = u16_at(f, 72);
    return h;
}

}  // namespace

std::vector<uint8_t> read_whole_file(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string why;
    const auto say_the_wait = [](const std::string& note) {
        std::fprintf(stderr, "pcxtool: %s\n", note.c_str());
    };
    if (!host::files::read_bounded_file(path, kMaxInputBytes, bytes, why, say_the_wait)) {
        // The caller names the file: only the reason is kept.
        const std::string prefix = "cannot read " + path + ": ";
        // Cutting off the prefix keeps the path from appearing twice once the caller adds it; a
        // reason that starts otherwise is kept whole.
        throw PcxError("cannot read it: " +
                       (why.rfind(prefix, 0) == 0 ? why.substr(prefix.size()) : why));
    }
    return bytes;
}

PcxLayout read_layout(const std::vector<uint8_t>& file) {
    if (file.size() < kHeaderBytes)
        throw PcxError("not a PCX file: " + std::to_string(file.size()) +
                       " bytes, shorter than a header");
    PcxLayout l;
    l.header = decode_header(file);
    l.file_bytes = file.size();
    const uint64_t tail = kPaletteBytes + 1;
    // The size test comes first and keeps the index from going below zero. In a file of 1000 bytes
    // the marker is byte 231, the palette starts at 232 and the body has 1000 - 128 - 769 = 103
    // bytes.
    l.palette_marker =
        file.size() >= kHeaderBytes + tail && file[file.size() - tail] == kPaletteMarker;
    if (l.palette_marker) {
        std::memcpy(l.palette.data(), file.data() + file.size() - kPaletteBytes, kPaletteBytes);
        l.body_bytes = file.size() - kHeaderBytes - tail;
    } else {
        l.body_bytes = file.size() - kHeaderBytes;
    }
    return l;
}

PcxPicture decode_pcx(const std::vector<uint8_t>& file) {
    const PcxLayout l = read_layout(file);
    const PcxHeader& h = l.header;
    if (h.manufacturer != 10)
        throw PcxError("not a PCX file (first byte " + std::to_string(h.manufacturer) +
                       ", not 10)");
    if (h.bits_per_pixel != 8 || h.planes != 1)
        throw PcxError("not a 256-colour PCX: " + std::to_string(h.bits_per_pixel) + " bits in " +
                       std::to_string(h.planes) + " planes (only 8 bits in 1 plane is read)");
    if (h.encoding > 1) throw PcxError("unknown encoding " + std::to_string(h.encoding));
    if (!l.palette_marker) throw PcxError("no 256-colour palette at the end (marker 12 missing)");
    // Each side can be 65536, and their product, 2 to the 32nd, would not fit 32 bits.
    const uint64_t pixels = uint64_t{h.width()} * h.height();
    if (pixels > kMaxPixels)
        throw PcxError(std::to_string(h.width()) + " x " + std::to_string(h.height()) +
                       " pixels is more than pcxtool reads (" + std::to_string(kMaxPixels) + ")");
    // The row copy at the end takes `width` bytes from each stride, so a shorter stride would make
    // it read into the next row and, on the last, past the buffer.
    if (h.bytes_per_line < h.width())
        throw PcxError("bytesperline " + std::to_string(h.bytes_per_line) +
                       " is less than the width " + std::to_string(h.width()));

    // The scan lines with their padding, decoded as one stream: a run that
    // crosses a line's end goes on into the next, as readers have long allowed.
    const uint64_t stride = h.bytes_per_line;
    const uint64_t total = stride * h.height();
    // The pixel limit does not cover padding: a width of 1 with 65535 bytes a line and 65536 lines
    // has few pixels but needs over 4 GB.
    if (total > kMaxPixels)
        throw PcxError(std::to_string(h.bytes_per_line) + " bytes a line for " +
                       std::to_string(h.height()) + " lines is more than pcxtool reads (" +
                       std::to_string(kMaxPixels) + ")");
    // Two body bytes make at most 63 pixels: a body too short for the lines
    // is refused before their buffer is taken.
    const uint64_t most = h.encoding == 1 ? (l.body_bytes + 1) / 2 * 63 : l.body_bytes;
    // The division rounds up to cover an odd last byte: 5 body bytes allow (5 + 1) / 2 * 63 = 189.
    // This is only an upper bound, so the data can still run out in the loop below.
    if (total > most)
        throw PcxError("the picture data ends early: " + std::to_string(l.body_bytes) +
                       " bytes cannot hold " + std::to_string(h.height()) + " rows");
    std::vector<uint8_t> lines(total);
    const uint8_t* in = file.data() + kHeaderBytes;
    const uint8_t* end = in + l.body_bytes;
    uint64_t out = 0;
    while (out < total && in < end) {
        uint8_t b = *in++;
        uint64_t count = 1;
        // The low six bits are the run's length and the next byte its value: 0xC5, 0x07 is five
        // pixels of 7. A length of 0 writes nothing, but the input still moves on. In a plain body
        // such bytes are ordinary pixels.
        if (h.encoding == 1 && b >= 0xC0) {
            if (in == end) break;
            count = b & 0x3F;
            b = *in++;
        }
        // Cuts a last run that is longer than the room left, so the write stays inside `lines`.
        count = std::min(count, total - out);
        std::memset(lines.data() + out, b, count);
        out += count;
    }
    if (out < total)
        throw PcxError("the picture data ends early, after " + std::to_string(out / stride) +
                       " of " + std::to_string(h.height()) + " rows");

    PcxPicture p;
    p.width = h.width();
    p.height = h.height();
    p.palette = l.palette;
    p.pixels.resize(pixels);
    // Drops the padding: with a stride of 322 and a width of 320, the last two bytes of each line
    // are left behind.
    for (uint64_t y = 0; y < p.height; ++y)
        std::memcpy(p.pixels.data() + y * p.width, lines.data() + y * stride, p.width);
    return p;
}

}  // namespace pcxtool

#include "tools/pcxtool/jpeg_input.h"

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstring>

#include "tools/pcxtool/pcx_reader.h"

namespace pcxtool {

namespace {

struct Size {
    uint32_t width = 0, height = 0;
    size_t frame_at = 0;  // where the frame header starts
};

// The picture's size from the first start-of-frame segment. Throws PngError
// when the markers end, or the scan starts, before one.
Size frame_size(const std::vector<uint8_t>& f) {
    size_t at = 2;  // after the start-of-image marker
    while (at + 4 <= f.size()) {
        if (f[at] != 0xFF) throw PngError("damaged JPEG: no marker where one belongs");
        const uint8_t marker = f[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // markers without a segment
            at += 2;
            continue;
        }
        const size_t length = size_t{f[at + 2]} << 8 | f[at + 3];
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > f.size() || length < 7) break;
            return {uint32_t{f[at + 7]} << 8 | f[at + 8], uint32_t{f[at + 5]} << 8 | f[at + 6], at};
        }
        if (marker == 0xDA) break;  // the scan starts with no frame header
        at += 2 + length;
    }
    throw PngError("damaged JPEG: no frame header");
}

// libjpeg reports errors by longjmp and damage it can decode around (data
// that ends before the picture does, bytes where a marker belongs) as
// warnings, filling the rest with grey: both refuse the file here. As with
// libpng, the function that calls setjmp holds no object of its own.
struct Decoding {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = "";
    bool created = false;
    ~Decoding() {
        if (created) jpeg_destroy_decompress(&info);
    }
};

void on_error(j_common_ptr info) {
    auto* d = reinterpret_cast<Decoding*>(info->client_data);
    (*info->err->format_message)(info, d->message);
    std::longjmp(d->jump, 1);
}

void on_message(j_common_ptr info, int level) {
    if (level >= 0) return;  // trace messages
    // The first warning is damage: it ends the decode as an error would.
    on_error(info);
}

bool decode(Decoding& d, const std::vector<uint8_t>& file, SourcePicture& pic,
            std::vector<uint8_t>& row) {
    if (setjmp(d.jump)) return false;
    jpeg_create_decompress(&d.info);
    d.created = true;
    jpeg_mem_src(&d.info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&d.info, TRUE);
    const bool cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
    d.info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&d.info);
    pic.width = d.info.output_width;
    pic.height = d.info.output_height;
    const int channels = d.info.output_components;
    pic.rgba.resize(size_t{pic.width} * pic.height * 4);
    row.resize(size_t{pic.width} * static_cast<size_t>(channels));
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW rows[1] = {row.data()};
        const uint32_t y = d.info.output_scanline;
        if (jpeg_read_scanlines(&d.info, rows, 1) != 1) break;
        uint8_t* out = &pic.rgba[size_t{y} * pic.width * 4];
        for (uint32_t x = 0; x < pic.width; ++x, out += 4) {
            const uint8_t* in = &row[size_t{x} * static_cast<size_t>(channels)];
            if (cmyk) {  // stored inverted, as the programs that write CMYK JPEGs do
                out[0] = static_cast<uint8_t>(in[0] * in[3] / 255);
                out[1] = static_cast<uint8_t>(in[1] * in[3] / 255);
                out[2] = static_cast<uint8_t>(in[2] * in[3] / 255);
            } else {
                out[0] = in[0], out[1] = in[1], out[2] = in[2];
            }
            out[3] = 0xFF;
        }
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

}  // namespace

bool looks_like_jpeg(const std::vector<uint8_t>& start) {
    return start.size() >= 3 && start[0] == 0xFF && start[1] == 0xD8 && start[2] == 0xFF;
}

SourcePicture read_jpeg(const std::vector<uint8_t>& file) {
    const Size size = frame_size(file);
    if (size.width == 0 || size.height == 0)
        throw PngError("the picture has no pixels (" + std::to_string(size.width) + " x " +
                       std::to_string(size.height) + ")");
    if (size.width > kMaxSide || size.height > kMaxSide ||
        uint64_t{size.width} * size.height > kMaxPixels)
        throw PngError(std::to_string(size.width) + " x " + std::to_string(size.height) +
                       " pixels is more than pcxtool reads (" + std::to_string(kMaxSide) +
                       " a side, " + std::to_string(kMaxPixels) + " in all)");

    // A file cut short has no end-of-image marker after its frame header (the
    // coded data never holds it, and an embedded thumbnail's comes before).
    const uint8_t end_of_image[] = {0xFF, 0xD9};
    if (std::search(file.begin() + static_cast<std::ptrdiff_t>(size.frame_at), file.end(),
                    end_of_image, end_of_image + 2) == file.end())
        throw PngError("the JPEG ends early (no end-of-image marker)");

    Decoding d;
    d.info.err = jpeg_std_error(&d.errors);
    d.errors.error_exit = on_error;
    d.errors.emit_message = on_message;
    d.info.client_data = &d;
    SourcePicture pic;
    std::vector<uint8_t> row;
    if (!decode(d, file, pic, row))
        throw PngError(std::string("damaged JPEG (") + d.message +
                       "): its data does not hold the picture its header describes");
    return pic;
}

}  // namespace pcxtool

/*
 * Turns pixel buffers into PNG bytes in memory through libpng. Both public functions hand encode()
 * a callback that sets the header; encode() runs it, writes the chunks and rows, and append()
 * gathers the output in a vector. A libpng error in any of these steps gives an empty vector, so
 * an empty result means failure.
 */
#include "host/capture/png_file.h"

#include <csetjmp>

#include <png.h>

namespace host {

namespace {

void append(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}
void no_flush(png_structp) {}

// Encodes rows of `bytes_per_row` from `pixels`; `setup` sets the header.
template <typename Setup>
std::vector<uint8_t> encode(const uint8_t* pixels, int height, size_t bytes_per_row, Setup setup) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back here with a non-zero value, which leads to the else
    // branch. The jump runs no destructors, so `setup` must hold no object that needs one.
    if (png != nullptr && info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &out, append, no_flush);
        // Must come before png_write_info(), which writes out the header, palette and pixel shape
        // that `setup` stored.
        setup(png, info);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y)
            png_write_row(png, const_cast<png_bytep>(pixels + size_t(y) * bytes_per_row));
        png_write_end(png, info);
    } else {
        out.clear();  // libpng ran out of memory: nothing to write
    }
    if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    return out;
}

}  // namespace

std::vector<uint8_t> encode_indexed_png(const uint8_t* indexes, int width, int height,
                                        const RgbPalette& palette, PixelShape shape) {
    return encode(indexes, height, size_t(width), [&](png_structp png, png_infop info) {
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_PALETTE,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_color colours[256];
        for (int i = 0; i < 256; ++i)
            colours[i] = {palette[size_t(i)][0], palette[size_t(i)][1], palette[size_t(i)][2]};
        // libpng copies the entries, so the local array may go. All 256 are given, so every byte
        // is a valid index.
        png_set_PLTE(png, info, colours, 256);
        if (shape.across != 0)
            png_set_pHYs(png, info, shape.across, shape.down, PNG_RESOLUTION_UNKNOWN);
    });
}

std::vector<uint8_t> encode_rgb_png(const uint8_t* rgb, int width, int height) {
    return encode(rgb, height, size_t(width) * 3, [&](png_structp png, png_infop info) {
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    });
}

}  // namespace host

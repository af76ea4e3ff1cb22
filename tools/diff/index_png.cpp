/*
 * Reads the colour indexes of a palette PNG without turning them into colours, and writes RGB
 * pixels as a PNG. Reading uses libpng's low-level calls with setjmp for errors; writing encodes
 * in memory first, so an encoding failure leaves the target file untouched.
 */
#include "tools/diff/index_png.h"

#include <csetjmp>
#include <cstdio>
#include <memory>

#include <png.h>

#include "host/files/file_writer.h"

namespace wave_diff {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

bool read_index_png(const std::string& path, uint32_t width, uint32_t height,
                    std::vector<uint8_t>& indexes, std::string& why) {
    // The file closes itself on each return below, including the one reached by longjmp, since it
    // was opened before setjmp.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        why = "cannot read " + path;
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        why = "out of memory reading " + path;
        return false;
    }
    indexes.assign(size_t(width) * height, 0);
    std::vector<png_bytep> rows(height);
    // The row pointers lead into `indexes`, which must not be resized until the image is read.
    for (uint32_t y = 0; y < height; ++y) rows[y] = &indexes[size_t(y) * width];
    // libpng reports damage by longjmp: nothing with a destructor lives past here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        why = path + " is not a whole PNG";
        return false;
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    // Other formats are refused rather than converted: at 8 bits per index and one byte per pixel
    // a row is exactly `width` bytes, which is the room each row pointer has.
    if (png_get_image_width(png, info) != width || png_get_image_height(png, info) != height ||
        png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE ||
        png_get_bit_depth(png, info) != 8 ||
        png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
        png_destroy_read_struct(&png, &info, nullptr);
        why = path + " is not a 320 x 200 picture of 8-bit colour indexes";
        return false;
    }
    png_read_image(png, rows.data());
    // Reads on to the end of the PNG, so damage after the pixels is reported too.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool write_rgb_png(const std::string& path, const std::vector<uint8_t>& rgb, uint32_t width,
                   uint32_t height, std::string& why) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // With no buffer this call just works out the size needed; the second call encodes into a
    // buffer of that size.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) {
        why = "cannot encode " + path + ": " + image.message;
        return false;
    }
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), 0, nullptr)) {
        why = "cannot encode " + path + ": " + image.message;
        return false;
    }
    // The second call set `size` to the bytes written, so that count is used, not the buffer's
    // length.
    return host::files::write_whole_file(path, bytes.data(), size, why);
}

}  // namespace wave_diff

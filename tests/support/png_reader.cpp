/*
 * Both public readers pass a result and an error buffer to one routine, which opens the file,
 * decodes it through libpng and fills the result as it goes. A libpng failure does not throw: it
 * jumps back into that routine, which copies the buffered message into the result's error string
 * and still releases what it opened. Fields filled before the failure keep their values, so a
 * caller has to look at the error first.
 */
#include "tests/support/png_reader.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace testing_support {
namespace {

// libpng reports an error by longjmp to the png_jmpbuf: the message is kept
// here first, in a buffer that needs no destructor across the jump.
struct ErrorText {
    char text[256] = {};
};

// libpng requires an error handler not to return, hence the jump. A message over 255 characters is
// cut to fit and still terminated.
void keep_error(png_structp png, png_const_charp message) {
    auto* error = static_cast<ErrorText*>(png_get_error_ptr(png));
    std::snprintf(error->text, sizeof error->text, "%s", message);
    png_longjmp(png, 1);
}

void ignore_warning(png_structp, png_const_charp) {}

// Reads `path` into `out`; every object that outlives a jump is made before it.
void read(const std::string& path, bool rgb, PngFile& out, ErrorText& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        out.error = "cannot open " + path + ": " + std::strerror(errno);
        return;
    }
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, keep_error, ignore_warning);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    // The first pass gets 0 and decodes; a jump from keep_error lands here again with 1 and takes
    // the else branch. Both ways then meet at the cleanup below.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        out.width = png_get_image_width(png, info);
        out.height = png_get_image_height(png, info);
        // Taken before the conversions are requested, so it tells the stored type even when the
        // pixels come out as RGB.
        out.indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
        png_colorp colours = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &colours, &count) != 0)
            for (int i = 0; i < count; ++i)
                out.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
        png_uint_32 x = 0, y = 0;
        int unit = 0;
        if (png_get_pHYs(png, info, &x, &y, &unit) != 0) {
            out.phys_x = x;
            out.phys_y = y;
            out.phys_unit = unit;
        }
        if (rgb) {
            png_set_expand(png);  // palette and grey to RGB, fewer bits to 8
            png_set_strip_16(png);
            png_set_strip_alpha(png);
            png_set_gray_to_rgb(png);
        }
        png_set_interlace_handling(png);
        // Applies the conversions requested above to the row size: a 320-pixel indexed row of 8
        // bits takes 320 bytes as stored but 960 as RGB. Stored depths under 8 bits stay packed,
        // several pixels to a byte.
        png_read_update_info(png, info);
        const size_t row = png_get_rowbytes(png, info);
        out.pixels.resize(row * out.height);
        rows.resize(out.height);
        // These pointers lead straight into the pixel buffer, so it must already have its final
        // size.
        for (uint32_t r = 0; r < out.height; ++r) rows[r] = &out.pixels[row * r];
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
    } else {
        out.error = path + ": " + error.text;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
}

}  // namespace

PngFile read_png(const std::string& path) {
    PngFile out;
    ErrorText error;
    read(path, false, out, error);
    return out;
}

PngFile read_png_rgb(const std::string& path) {
    PngFile out;
    ErrorText error;
    read(path, true, out, error);
    return out;
}

}  // namespace testing_support

#include "host/capture/indexed_png.h"

#include <png.h>

#include <csetjmp>

#include "host/files/file_writer.h"

namespace pc {

namespace {

uint8_t widen(uint8_t v) {
    v &= 0x3F;
    return static_cast<uint8_t>((v << 2) | (v >> 4));
}

void write_bytes(png_structp png, png_bytep data, png_size_t size) {
    static_cast<files::FileWriter*>(png_get_io_ptr(png))->write(data, size);
}

void flush_nothing(png_structp) {}

bool write_png(files::FileWriter& out, const Frame& frame) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    png_color palette[256];
    for (int i = 0; i < 256; ++i) {
        const DacColor c = (*frame.dac)[static_cast<size_t>(i & frame.pixel_mask)];
        palette[i] = {widen(c.r), widen(c.g), widen(c.b)};
    }
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &out, write_bytes, flush_nothing);
        png_set_IHDR(png, info, 320, 200, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_PLTE(png, info, palette, 256);
        // Pixels per unit, no unit: 6 across for every 5 down makes each pixel 5:6.
        png_set_pHYs(png, info, 6, 5, PNG_RESOLUTION_UNKNOWN);
        png_write_info(png, info);
        for (int y = 0; y < 200; ++y)
            png_write_row(png, const_cast<png_bytep>(frame.pixels + y * 320));
        png_write_end(png, info);
    } else {
        ok = false;
    }
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    return ok;
}

}  // namespace

bool write_indexed_png(const std::string& path, const Frame& frame, std::string& why) {
    files::FileWriter out;
    if (!out.open(path, why)) return false;
    if (!write_png(out, frame)) {
        out.abandon();
        why = "cannot write " + path + ": the PNG could not be made";
        return false;
    }
    return out.commit(why);
}

}  // namespace pc

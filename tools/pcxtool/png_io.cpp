/*
 * Reads and writes PNGs held in memory. The two public functions own the session struct, the
 * result and the row table, create the libpng structs, and then call the inner function that sets
 * the jump point and makes the remaining libpng calls. Callbacks move the bytes between libpng and
 * the vectors and record an error's text before jumping back. A session's destructor frees the
 * libpng structs on success and on a throw alike.
 */
#include "tools/pcxtool/png_io.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "tools/pcxtool/pcx_reader.h"

// libpng reports errors by longjmp. Each libpng session below keeps all its
// state in a struct owned by the caller, and the function that calls setjmp
// holds no object of its own, so the jump skips nothing that needs destroying;
// the caller turns the recorded message into an exception.

namespace pcxtool {

namespace {

// What both directions share. `message` holds the last error; a longer text is cut to fit.
struct Session {
    png_structp png = nullptr;
    png_infop info = nullptr;
    char message[200] = "";
};

// libpng requires that an error handler does not return, hence the jump to the setjmp in decode or
// encode. The pointer it gets back is the address of a whole Reading or Writing, taken here as a
// Session, so Session must stay their first base.
void on_error(png_structp png, png_const_charp text) {
    auto* s = static_cast<Session*>(png_get_error_ptr(png));
    std::snprintf(s->message, sizeof s->message, "%s", text);
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}  // a warning changes nothing we read

// Borrows the file, the picture and the row table from read_png, which keeps them alive until
// decode is done. `at` is the next unread byte and never passes the file's size.
struct Reading : Session {
    const std::vector<uint8_t>* file = nullptr;
    size_t at = 0;
    SourcePicture* pic = nullptr;
    std::vector<png_bytep>* rows = nullptr;
    ~Reading() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

void read_from_file(png_structp png, png_bytep out, size_t n) {
    auto* s = static_cast<Reading*>(png_get_io_ptr(png));
    // Compares with what is left, so nothing can overflow: at 96 of 100 bytes, a request for 8
    // finds 4 and fails. png_error does not return, so the copy is not reached.
    if (s->file->size() - s->at < n) png_error(png, "the file ends early");
    std::memcpy(out, s->file->data() + s->at, n);
    s->at += n;
}

// False with s.message set when libpng or the size check fails.
bool decode(Reading& s) {
    // Returns 0 when first called and non-zero when on_error jumps back here. The libpng calls
    // below depend on this jump point being set first.
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_set_read_fn(s.png, &s, read_from_file);
    // The 8 signature bytes are already checked and skipped; this must agree with the starting
    // `at` that read_png sets.
    png_set_sig_bytes(s.png, 8);
    // Damage libpng would only warn of (image data that ends before the
    // picture does, bad checksums) refuses the file: it is not what it says.
    png_set_benign_errors(s.png, 0);
    png_set_crc_action(s.png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_read_info(s.png, s.info);  // rejects a zero width or height

    SourcePicture& pic = *s.pic;
    pic.width = png_get_image_width(s.png, s.info);
    pic.height = png_get_image_height(s.png, s.info);
    if (pic.width > kMaxSide || pic.height > kMaxSide ||
        uint64_t{pic.width} * pic.height > kMaxPixels) {
        std::snprintf(s.message, sizeof s.message,
                      "%u x %u pixels is more than pcxtool reads (%u a side, %llu in all)",
                      pic.width, pic.height, kMaxSide, static_cast<unsigned long long>(kMaxPixels));
        return false;
    }
    png_uint_32 px = 0, py = 0;
    int unit = 0;
    // A zero in either direction gives no usable aspect, so the 1 : 1 default stays. The unit is
    // read but not kept.
    if (png_get_pHYs(s.png, s.info, &px, &py, &unit) && px > 0 && py > 0)
        pic.ppu_x = px, pic.ppu_y = py;

    const int type = png_get_color_type(s.png, s.info);
    png_colorp plte = nullptr;
    int entries = 0;
    if (type == PNG_COLOR_TYPE_PALETTE && png_get_PLTE(s.png, s.info, &plte, &entries)) {
        pic.palette_entries = entries < 256 ? entries : 256;
        for (int i = 0; i < pic.palette_entries; ++i) {
            pic.palette[3 * i] = plte[i].red;
            pic.palette[3 * i + 1] = plte[i].green;
            pic.palette[3 * i + 2] = plte[i].blue;
        }
    }
    // With a tRNS chunk the indices alone would lose the transparency, so such a picture takes the
    // RGBA way. Its palette and entry count are still filled in above.
    const bool palette = pic.palette_entries > 0 && !png_get_valid(s.png, s.info, PNG_INFO_tRNS);
    if (palette) {
        png_set_packing(s.png);  // 1, 2 and 4-bit indices one to a byte
    } else {
        // Together these bring every other kind to 8-bit RGBA: palette, low-depth grey and tRNS
        // are expanded, 16-bit samples cut to 8, grey made RGB, and an opaque alpha added where
        // there is none.
        png_set_expand(s.png);
        png_set_strip_16(s.png);
        png_set_gray_to_rgb(s.png);
        png_set_add_alpha(s.png, 0xFF, PNG_FILLER_AFTER);
    }
    // Has to be asked for before the update below; png_read_image then makes all the passes of an
    // interlaced picture.
    png_set_interlace_handling(s.png);
    // Applies the chosen transformations to `info`, so the row size tested next is that of the
    // output, not of the file.
    png_read_update_info(s.png, s.info);

    const size_t bytes = palette ? 1 : 4;
    // The row pointers are spaced by this size, so a longer row would write over the next one. At
    // 320 pixels it must be 320 bytes of indices or 1280 of RGBA.
    if (png_get_rowbytes(s.png, s.info) != pic.width * bytes)
        png_error(s.png, "unexpected row layout");
    std::vector<uint8_t>& out = palette ? pic.indices.emplace() : pic.rgba;
    out.resize(size_t{pic.width} * pic.height * bytes);
    s.rows->resize(pic.height);
    for (uint32_t y = 0; y < pic.height; ++y)
        (*s.rows)[y] = out.data() + size_t{y} * pic.width * bytes;
    png_read_image(s.png, s.rows->data());
    // Reads the chunks after the image data too, so damage there also refuses the file.
    png_read_end(s.png, nullptr);

    if (palette) {
        pic.rgba.resize(size_t{pic.width} * pic.height * 4);
        for (size_t i = 0; i < out.size(); ++i) {
            // An index is at most 255, so the last byte read is 3 * 255 + 2 = 767, still inside
            // the palette.
            const uint8_t* c =
                pic.palette.data() + 3 * out[i];  // indices past the palette's end read 0s
            uint8_t* p = pic.rgba.data() + 4 * i;
            p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 0xFF;
        }
    }
    return true;
}

// `indices` and `palette` are borrowed from encode_png's caller and must stay valid until encode
// returns.
struct Writing : Session {
    std::vector<uint8_t>* out = nullptr;
    const uint8_t* indices = nullptr;
    const uint8_t* palette = nullptr;
    uint32_t width = 0, height = 0, ppu_x = 1, ppu_y = 1;
    ~Writing() {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

void write_to_memory(png_structp png, png_bytep bytes, size_t n) {
    auto* s = static_cast<Writing*>(png_get_io_ptr(png));
    s->out->insert(s->out->end(), bytes, bytes + n);
}

// The vector needs no flush, but libpng must be given a function: with none it falls back on its
// own, which expects a stdio FILE.
void flush_nothing(png_structp) {}

bool encode(Writing& s) {
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_set_write_fn(s.png, &s, write_to_memory, flush_nothing);
    // The header, palette and pixel shape must all be set before png_write_info, which writes them
    // out ahead of the rows.
    png_set_IHDR(s.png, s.info, s.width, s.height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color plte[256];
    for (int i = 0; i < 256; ++i)
        plte[i] = png_color{s.palette[3 * i], s.palette[3 * i + 1], s.palette[3 * i + 2]};
    // All 256 entries are written, used or not, so reading the PNG back gives a palette_entries of
    // 256.
    png_set_PLTE(s.png, s.info, plte, 256);
    png_set_pHYs(s.png, s.info, s.ppu_x, s.ppu_y, PNG_RESOLUTION_UNKNOWN);
    png_write_info(s.png, s.info);
    // Widened to size_t so that the offset of a row in a large picture does not wrap at 32 bits.
    for (uint32_t y = 0; y < s.height; ++y) png_write_row(s.png, s.indices + size_t{y} * s.width);
    png_write_end(s.png, s.info);
    return true;
}

}  // namespace

SourcePicture read_png(const std::vector<uint8_t>& file) {
    Reading s;
    s.file = &file;
    // The signature, then the header chunk's length, name, width and height:
    // a zero or outsized picture is named before libpng starts.
    const uint8_t* start = file.data();
    if (file.size() < 8 || png_sig_cmp(start, 0, 8) != 0)
        throw PngError("not a PNG (or JPEG) file");
    // 8 bytes of signature and 4 of length put the name at 12, the width at 16 and the height at
    // 20, ending at 24. A file that is shorter or has another chunk here goes on to libpng, and
    // decode tests the size again.
    if (file.size() >= 24 && std::memcmp(start + 12, "IHDR", 4) == 0) {
        const uint32_t width = png_get_uint_32(start + 16), height = png_get_uint_32(start + 20);
        if (width == 0 || height == 0)
            throw PngError("the picture has no pixels (" + std::to_string(width) + " x " +
                           std::to_string(height) + ")");
        if (width > kMaxSide || height > kMaxSide || uint64_t{width} * height > kMaxPixels)
            throw PngError(std::to_string(width) + " x " + std::to_string(height) +
                           " pixels is more than pcxtool reads (" + std::to_string(kMaxSide) +
                           " a side, " + std::to_string(kMaxPixels) + " in all)");
    }
    s.at = 8;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, on_error, on_warning);
    if (s.png) s.info = png_create_info_struct(s.png);
    // `info` stays null if either create call failed, so one test covers both; the destructor
    // copes with a null `info`.
    if (!s.info) throw PngError("out of memory");
    SourcePicture pic;
    std::vector<png_bytep> rows;
    s.pic = &pic;
    s.rows = &rows;
    if (!decode(s)) throw PngError(std::string("damaged PNG: ") + s.message);
    return pic;
}

// `bytes` grows while encode runs and is returned only after the whole PNG is written; a failure
// throws and drops the partial output.
std::vector<uint8_t> encode_png(const uint8_t* indices, uint32_t width, uint32_t height,
                                const uint8_t* palette_rgb8, uint32_t ppu_x, uint32_t ppu_y) {
    std::vector<uint8_t> bytes;
    Writing s;
    s.out = &bytes;
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s, on_error, on_warning);
    if (s.png) s.info = png_create_info_struct(s.png);
    if (!s.info) throw PngError("out of memory");
    s.indices = indices, s.palette = palette_rgb8;
    s.width = width, s.height = height, s.ppu_x = ppu_x, s.ppu_y = ppu_y;
    if (!encode(s)) throw PngError(std::string("cannot make the PNG: ") + s.message);
    return bytes;
}

}  // namespace pcxtool

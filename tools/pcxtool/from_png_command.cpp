// pcxtool from-png: any PNG (or JPEG) fitted to the 320 × 200 screen, in 256 colours,
// written by the project's PCX encoder (or, to a name ending in .png, as a
// palette PNG with 5:6 pixels).
#include <cstdio>
#include <new>
#include <stdexcept>

#include "tools/pcxtool/commands.h"
#include "tools/pcxtool/jpeg_input.h"
#include "tools/pcxtool/output_file.h"
#include "tools/pcxtool/pcx_reader.h"
#include "tools/pcxtool/png_io.h"
#include "tools/pcxtool/quantise.h"
#include "tools/picture/pcx_encoder.h"

namespace pcxtool {

namespace {

std::vector<uint8_t> encode(const Indexed& picture, Format format) {
    if (format == Format::Png)
        return encode_png(picture.pixels.data(), kScreenWidth, kScreenHeight,
                          picture.palette.data(), kScreenPpuX, kScreenPpuY);
    return picture::encode_pcx_256(picture.pixels.data(), kScreenWidth, kScreenHeight,
                                   picture.palette.data());
}

// A JPEG by its first bytes, anything else as a PNG; the file is read once.
SourcePicture read_source(const std::string& path) {
    const std::vector<uint8_t> file = read_whole_file(path);
    if (looks_like_jpeg(file)) return read_jpeg(file);
    return read_png(file);
}

// A palette PNG already the screen's size keeps its own indices and palette,
// so that what to-png wrote comes back as it was.
std::optional<Indexed> as_it_stands(const SourcePicture& png, const Placement& where) {
    if (!png.indices || !where.identity(png.width, png.height)) return std::nullopt;
    Indexed same;
    same.pixels = *png.indices;
    same.palette = png.palette;
    return same;
}

// Lighter dithering first, then fewer colours, until the file fits.
struct Try {
    float dither;
    int colours;
};

}  // namespace

int from_png(const FromPngOptions& o) {
    SourcePicture png;
    try {
        png = read_source(o.png);
    } catch (const std::bad_alloc&) {
        throw std::runtime_error(o.png + ": not enough memory to read and decode it");
    } catch (const std::exception& e) {
        throw std::runtime_error(o.png + ": " + e.what());
    }
    const Placement where = place(png.width, png.height, png.ppu_x, png.ppu_y, o.fit);
    std::optional<Indexed> kept = as_it_stands(png, where);
    std::vector<uint8_t> rgb;
    const auto fitted = [&] {
        try {
            return render(png.rgba, png.width, png.height, where);
        } catch (const std::bad_alloc&) {
            throw std::runtime_error(o.png + ": not enough memory to fit its " +
                                     std::to_string(png.width) + " x " +
                                     std::to_string(png.height) + " picture to the screen");
        }
    };
    if (!kept) rgb = fitted();

    const Format format = output_format(o.pcx, Format::Pcx);
    const float dither = o.dither ? 1.0f : 0.0f;
    std::vector<uint8_t> pcx = encode(kept ? *kept : to_palette(rgb, dither, 256), format);
    if (o.max_size && pcx.size() > *o.max_size) {
        std::vector<Try> tries;
        for (float d : {0.75f, 0.5f, 0.25f, 0.0f})
            if (d < dither) tries.push_back({d, 256});
        for (int c : {192, 128, 96, 64, 48, 32, 16, 8, 4, 2}) tries.push_back({0.0f, c});
        if (rgb.empty()) rgb = fitted();
        for (const Try& t : tries) {
            if (pcx.size() <= *o.max_size) break;
            pcx = encode(to_palette(rgb, t.dither, t.colours), format);
        }
        if (pcx.size() > *o.max_size)
            throw std::runtime_error(o.pcx + ": cannot be made " + std::to_string(*o.max_size) +
                                     " bytes or less (the smallest is " +
                                     std::to_string(pcx.size()) + ")");
    }
    try {
        write_file_whole(o.pcx, pcx);
    } catch (const std::exception& e) {
        throw std::runtime_error(o.pcx + ": " + e.what());
    }
    if (format == Format::Pcx && pcx.size() > kMaxEngineFileBytes)
        warn(o.pcx + " is " + std::to_string(pcx.size()) +
             " bytes: it loads whole here, but the original " + "machine's loader takes at most " +
             std::to_string(kMaxEngineFileBytes) +
             (o.dither ? "; --max-size trades dithering for size"
                       : "; --max-size trades colours for size"));
    return 0;
}

void warn(const std::string& text) {
    std::fprintf(stderr, "pcxtool: warning: %s\n", text.c_str());
}

}  // namespace pcxtool

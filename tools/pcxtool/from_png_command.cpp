// pcxtool from-png: any PNG (or JPEG) fitted to the 320 × 200 screen, in 256 colours,
// written by the project's PCX encoder (or, to a name ending in .png, as a
// palette PNG with 5:6 pixels): in colours of its own, in a palette it is
// given (--palette), or, for a set of pictures, in one palette they share
// (--shared-palette).
#include <cstdio>
#include <functional>
#include <new>
#include <stdexcept>

#include "host/files/output_target.h"
#include "tools/pcxtool/commands.h"
#include "tools/pcxtool/jpeg_input.h"
#include "tools/pcxtool/output_file.h"
#include "tools/pcxtool/palette_file.h"
#include "tools/pcxtool/pcx_reader.h"
#include "tools/pcxtool/png_io.h"
#include "tools/pcxtool/quantise.h"
#include "tools/pcxtool/remap.h"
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
    try {
        const std::vector<uint8_t> file = read_whole_file(path);
        if (looks_like_jpeg(file)) return read_jpeg(file);
        return read_png(file);
    } catch (const std::bad_alloc&) {
        throw std::runtime_error(path + ": not enough memory to read and decode it");
    } catch (const std::exception& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
}

// The picture read from `path` drawn on the screen at its placement.
std::vector<uint8_t> fitted(const std::string& path, const SourcePicture& source,
                            const Placement& where) {
    try {
        return render(source.rgba, source.width, source.height, where);
    } catch (const std::bad_alloc&) {
        throw std::runtime_error(path + ": not enough memory to fit its " +
                                 std::to_string(source.width) + " x " +
                                 std::to_string(source.height) + " picture to the screen");
    }
}

// A palette PNG already the screen's size keeps its own indices and palette,
// so that what to-png wrote comes back as it was; only colour 0 is made
// black (or the darkest) if it is not.
std::optional<Indexed> as_it_stands(const SourcePicture& png, const Placement& where) {
    if (!png.indices || !where.identity(png.width, png.height)) return std::nullopt;
    Indexed same;
    same.pixels = *png.indices;
    same.palette = png.palette;
    put_darkest_first(same);
    return same;
}

// Lighter dithering first, then (in colours of its own) fewer colours, until the file fits.
struct Try {
    float dither;
    int colours;
};

std::vector<Try> smaller_tries(float dither, bool fixed_palette) {
    std::vector<Try> tries;
    for (float d : {0.75f, 0.5f, 0.25f, 0.0f})
        if (d < dither) tries.push_back({d, 256});
    if (!fixed_palette)
        for (int c : {192, 128, 96, 64, 48, 32, 16, 8, 4, 2}) tries.push_back({0.0f, c});
    return tries;
}

// The screen's picture in the palette it is to have: its own, or a fixed one.
struct Colours {
    const GivenPalette* fixed = nullptr;
    Indexed make(const std::vector<uint8_t>& rgb, float dither, int colours) const {
        if (fixed) return to_given_palette(rgb, fixed->rgb, fixed->count, dither);
        return to_palette(rgb, dither, colours);
    }
};

// What --max-size would give up, for the warning about a large file: nothing
// where there is no dithering and the palette is fixed.
std::string size_hint(bool dither, bool fixed_palette) {
    if (dither) return "; --max-size trades dithering for size";
    return fixed_palette ? "" : "; --max-size trades colours for size";
}

// Encodes the picture (`kept` as it is, else `screen`'s RGB in `colours`) to
// `out`, giving up dithering (and colours) for --max-size.
void write_picture(const std::string& out, const std::optional<Indexed>& kept,
                   const std::function<std::vector<uint8_t>()>& screen, const Colours& colours,
                   const FromPngOptions& o) {
    std::vector<uint8_t> rgb;
    if (!kept) rgb = screen();
    const Format format = output_format(out, Format::Pcx);
    const float dither = o.dither ? 1.0f : 0.0f;
    std::vector<uint8_t> bytes = encode(kept ? *kept : colours.make(rgb, dither, 256), format);
    if (o.max_size && bytes.size() > *o.max_size) {
        if (rgb.empty()) rgb = screen();
        for (const Try& t : smaller_tries(dither, colours.fixed != nullptr)) {
            if (bytes.size() <= *o.max_size) break;
            bytes = encode(colours.make(rgb, t.dither, t.colours), format);
        }
        if (bytes.size() > *o.max_size)
            throw std::runtime_error(out + ": cannot be made " + std::to_string(*o.max_size) +
                                     " bytes or less (the smallest is " +
                                     std::to_string(bytes.size()) + ")" +
                                     (colours.fixed ? " in the palette it is given" : ""));
    }
    try {
        write_file_whole(out, bytes);
    } catch (const std::exception& e) {
        throw std::runtime_error(out + ": " + e.what());
    }
    if (format == Format::Pcx && bytes.size() > kMaxEngineFileBytes)
        warn(out + " is " + std::to_string(bytes.size()) +
             " bytes: it loads whole here, but the original machine's loader takes at most " +
             std::to_string(kMaxEngineFileBytes) + size_hint(o.dither, colours.fixed != nullptr));
}

// What nothing covers shows colour 0: a palette given with another there is
// used as it is, and said so.
void warn_unless_black_first(const std::string& path, const GivenPalette& p) {
    if (p.rgb[0] == 0 && p.rgb[1] == 0 && p.rgb[2] == 0) return;
    char colour[8];
    std::snprintf(colour, sizeof colour, "%02x%02x%02x", p.rgb[0], p.rgb[1], p.rgb[2]);
    warn(path + ": colour 0 is " + colour +
         ", not black: it is kept, and what nothing covers (the rows the wave uncovers) shows it");
}

int one_picture(const FromPngOptions& o) {
    std::optional<GivenPalette> given;
    if (!o.palette.empty()) given = read_palette_file(o.palette);
    const SourcePicture source = read_source(o.png);
    const Placement where = place(source.width, source.height, source.ppu_x, source.ppu_y, o.fit);
    Colours colours;
    if (given) colours.fixed = &*given;
    write_picture(
        o.pcx, given ? std::nullopt : as_it_stands(source, where),
        [&] { return fitted(o.png, source, where); }, colours, o);
    if (given) warn_unless_black_first(o.palette, *given);
    return 0;
}

int shared(const FromPngOptions& o) {
    if (o.inputs.size() > kMaxSharedPictures)
        throw std::runtime_error("--shared-palette: " + std::to_string(o.inputs.size()) +
                                 " pictures is more than one palette is made for (" +
                                 std::to_string(kMaxSharedPictures) + ")");
    // Every output is named, and found distinct, before anything is read or written.
    std::vector<std::string> outputs;
    for (const std::string& in : o.inputs) {
        const std::string out = pcx_beside(in);
        if (out == in || host::files::lead_to_one_file(out, in))
            throw std::runtime_error(in + ": already ends in .pcx, so it would be its own output");
        for (const std::string& earlier : outputs)
            if (earlier == out || host::files::lead_to_one_file(earlier, out))
                throw std::runtime_error(out +
                                         ": two of the pictures would both be written to it; "
                                         "give them names that differ before the ending");
        outputs.push_back(out);
    }
    std::vector<std::vector<uint8_t>> screens;
    for (const std::string& in : o.inputs) {
        const SourcePicture source = read_source(in);
        screens.push_back(fitted(
            in, source, place(source.width, source.height, source.ppu_x, source.ppu_y, o.fit)));
    }
    GivenPalette palette;
    palette.rgb = shared_palette(screens);
    palette.count = 256;
    Colours colours;
    colours.fixed = &palette;
    for (size_t i = 0; i < screens.size(); ++i)
        write_picture(
            outputs[i], std::nullopt, [&] { return screens[i]; }, colours, o);
    return 0;
}

}  // namespace

std::string pcx_beside(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t name = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    // A name's leading dot starts no ending: ".photo" becomes ".photo.pcx".
    if (dot == std::string::npos || dot <= name) return path + ".pcx";
    return path.substr(0, dot) + ".pcx";
}

int from_png(const FromPngOptions& o) {
    return o.shared_palette ? shared(o) : one_picture(o);
}

void warn(const std::string& text) {
    std::fprintf(stderr, "pcxtool: warning: %s\n", text.c_str());
}

}  // namespace pcxtool

// Writes the fuzz targets' seed inputs: make_fuzz_seeds FOLDER makes
// FOLDER/<target>/ for each target, with pictures from our own encoder laid out
// as that target reads its input (see each *_fuzz.cpp).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/picture/pcx_encoder.h"
#include "tools/picture/wave_picture.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// Only the pointer is passed on, so pixels must hold w * h bytes, one for each pixel.
Bytes encode(const Bytes& pixels, uint16_t w, uint16_t h, const uint8_t* palette) {
    return picture::encode_pcx_256(pixels.data(), w, h, palette);
}

// Returns w * h pixels, row by row, in one of three textures that load the run-length coder
// differently.
Bytes pattern(uint16_t w, uint16_t h, int kind) {
    Bytes p(size_t{w} * h);
    for (size_t i = 0; i < p.size(); ++i) {
        const size_t x = i % w, y = i / w;
        switch (kind) {
            case 0: p[i] = static_cast<uint8_t>(x ^ y); break;  // short runs and bare bytes
            case 1:
                // The colours run from 200 to 249, all at or above C0h, where a bare byte would
                // read as a count. At width 33, x / 7 reaches 4, so a row is four runs of 7 pixels
                // and one of 5.
                p[i] = static_cast<uint8_t>(200 + (x / 7) % 50);
                break;  // colours that need runs
            default:
                // Bits 24 to 31 of the product change irregularly from pixel to pixel, yet each
                // run of the program gives the same bytes.
                p[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
                break;  // noise: a long file
        }
    }
    return p;
}

// The prefix holds the choice bytes a target takes off the front before it treats the rest as its
// file or body. The folder must exist already, as ofstream makes none.
void write(const fs::path& path, const Bytes& prefix, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(prefix.data()),
              static_cast<std::streamsize>(prefix.size()));
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds FOLDER\n");
        return 2;
    }
    const fs::path root = argv[1];
    const picture::IndexedPicture wave = picture::make_wave_picture();
    const struct {
        const char* name;
        Bytes file;
    } pictures[] = {
        {"wave", encode(wave.pixels, wave.kWidth, wave.kHeight, wave.palette.data())},
        {"sprite_10x5", encode(pattern(10, 5, 0), 10, 5, wave.palette.data())},
        {"odd_33x7", encode(pattern(33, 7, 1), 33, 7, wave.palette.data())},
        {"flat_320x200", encode(Bytes(64000, 3), 320, 200, wave.palette.data())},
        {"noise_320x200", encode(pattern(320, 200, 2), 320, 200, wave.palette.data())},
    };
    for (const char* t : {"pcx", "read_header", "pcxtrasp", "fadein", "spritebuffer", "write_imm",
                          "write_immtrasp"})
        fs::create_directories(root / t);
    for (const auto& p : pictures) {
        const std::string leaf = std::string(p.name) + ".pcx";
        write(root / "pcx" / leaf, {}, p.file);
        write(root / "read_header" / leaf, {}, p.file);
        write(root / "pcxtrasp" / leaf, {0}, p.file);
        // A choice byte of 0 means no pause and the plain vector loops.
        write(root / "fadein" / leaf, {0}, p.file);
        write(root / "spritebuffer" / leaf, {5, 0, 3, 0, 1}, p.file);
        // The body alone, decoded from offset 0 to its end.
        const Bytes body(p.file.begin() + 128, p.file.end() - 768);
        // Noise can encode to more than 65535 bytes, while the offsets have 16 bits;
        // decode_any_body cuts the body at the same limit.
        const auto n = static_cast<uint16_t>(std::min<size_t>(body.size(), 0xFFFF));
        // Layout 0 asks for a block of exactly the body's size, then come offsets 0 and n, low
        // byte first. For n = 300 the last two bytes are 2Ch and 01h, and 300 modulo 301 stays
        // 300, so the whole body is decoded.
        const Bytes layout = {0, 0, 0, static_cast<uint8_t>(n & 0xFF),
                              static_cast<uint8_t>(n >> 8)};
        write(root / "write_imm" / leaf, layout, body);
        Bytes trasp = layout;
        trasp.insert(trasp.begin(), uint8_t{0});  // the transparent colour first
        write(root / "write_immtrasp" / leaf, trasp, body);
    }
    std::printf("seeds written to %s\n", root.c_str());
    return 0;
}

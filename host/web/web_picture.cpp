// A picture dropped on the page (PNG or JPEG, decoded and resampled by the
// browser: page.js) made into the PCX the demo loads, by pcxtool's rules:
// placed at its shape on the 4:3 screen with black bars, 256 colours with
// colour 0 black, by our own quantiser (libimagequant is not to be had here).
#include <emscripten.h>

#include <cstdio>
#include <vector>

#include "tools/pcxtool/fit.h"
#include "tools/pcxtool/own_quantise.h"
#include "tools/picture/pcx_encoder.h"

extern "C" {

// Where a picture of width × height pixels goes on the screen, {x, y,
// width, height} in screen pixels; its pixels `ppu_x` wide for `ppu_y` high
// as a PNG's pHYs says (1 and 1: square).
EMSCRIPTEN_KEEPALIVE const int32_t* web_picture_placement(int width, int height, int ppu_x,
                                                          int ppu_y) {
    static int32_t where[4];
    if (width < 1 || height < 1) return nullptr;
    if (ppu_x < 1 || ppu_y < 1) ppu_x = ppu_y = 1;
    const pcxtool::Placement p = pcxtool::place(
        static_cast<uint32_t>(width), static_cast<uint32_t>(height), static_cast<uint32_t>(ppu_x),
        static_cast<uint32_t>(ppu_y), pcxtool::Fit::Keep4x3);
    where[0] = static_cast<int32_t>(p.dst_x);
    where[1] = static_cast<int32_t>(p.dst_y);
    where[2] = static_cast<int32_t>(p.dst_w);
    where[3] = static_cast<int32_t>(p.dst_h);
    return where;
}

// The screen's 320 × 200 RGBA (drawn over black) as `path`, a PCX; its size
// in bytes, 0 when it could not be written.
EMSCRIPTEN_KEEPALIVE int web_picture_to_pcx(const uint8_t* rgba, const char* path) {
    if (rgba == nullptr || path == nullptr) return 0;
    std::vector<uint8_t> rgb(size_t{pcxtool::kScreenWidth} * pcxtool::kScreenHeight * 3);
    for (size_t i = 0; i < rgb.size() / 3; ++i) {
        for (size_t c = 0; c < 3; ++c)
            rgb[3 * i + c] = static_cast<uint8_t>((rgba[4 * i + c] * rgba[4 * i + 3] + 127) / 255);
    }
    const pcxtool::Indexed picture = pcxtool::to_palette_of_our_own(rgb);
    const std::vector<uint8_t> pcx =
        picture::encode_pcx_256(picture.pixels.data(), pcxtool::kScreenWidth,
                                pcxtool::kScreenHeight, picture.palette.data());
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr) return 0;
    const bool whole = std::fwrite(pcx.data(), 1, pcx.size(), out) == pcx.size();
    if (std::fclose(out) != 0 || !whole) {
        std::remove(path);
        return 0;
    }
    return static_cast<int>(pcx.size());
}
}

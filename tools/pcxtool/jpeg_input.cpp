#include "tools/pcxtool/jpeg_input.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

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

}  // namespace

bool looks_like_jpeg(const std::vector<uint8_t>& start) {
    return start.size() >= 3 && start[0] == 0xFF && start[1] == 0xD8 && start[2] == 0xFF;
}

SourcePicture read_jpeg(const std::string& path) {
    std::vector<uint8_t> file;
    try {
        file = read_whole_file(path);
    } catch (const PcxError& e) {
        throw PngError(e.what());
    }
    if (file.size() > size_t{INT32_MAX})
        throw PngError("the file is too large to be a photo pcxtool reads");
    const Size size = frame_size(file);
    if (size.width == 0 || size.height == 0)
        throw PngError("the picture has no pixels (" + std::to_string(size.width) + " x " +
                       std::to_string(size.height) + ")");
    if (size.width > kMaxSide || size.height > kMaxSide ||
        uint64_t{size.width} * size.height > kMaxPixels)
        throw PngError(std::to_string(size.width) + " x " + std::to_string(size.height) +
                       " pixels is more than pcxtool reads (" + std::to_string(kMaxSide) +
                       " a side, " + std::to_string(kMaxPixels) + " in all)");

    // The decoder fills a cut-off photo with grey and says nothing, so a file
    // must end its picture: FF D9 after the frame header (the coded data never
    // holds it, and an embedded thumbnail's comes before the frame).
    const uint8_t end_of_image[] = {0xFF, 0xD9};
    if (std::search(file.begin() + static_cast<std::ptrdiff_t>(size.frame_at), file.end(),
                    end_of_image, end_of_image + 2) == file.end())
        throw PngError("the JPEG ends early (no end-of-image marker)");

    using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;
    Surface decoded(
        IMG_LoadTyped_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1, "JPG"),
        SDL_FreeSurface);
    if (!decoded) throw PngError(std::string("damaged JPEG: ") + IMG_GetError());
    Surface rgba(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0),
                 SDL_FreeSurface);
    if (!rgba) throw PngError(std::string("cannot convert the JPEG: ") + SDL_GetError());

    SourcePicture pic;
    pic.width = static_cast<uint32_t>(rgba->w);
    pic.height = static_cast<uint32_t>(rgba->h);
    pic.rgba.resize(size_t{pic.width} * pic.height * 4);
    for (uint32_t y = 0; y < pic.height; ++y)
        std::memcpy(&pic.rgba[size_t{y} * pic.width * 4],
                    static_cast<const uint8_t*>(rgba->pixels) + size_t{y} * rgba->pitch,
                    size_t{pic.width} * 4);
    return pic;
}

}  // namespace pcxtool

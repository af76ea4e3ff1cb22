#include "host/sdl2/screenshot.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <png.h>

#include "host/files/file_writer.h"
#include "host/sdl2/frame_conversion.h"

namespace host {

namespace {

constexpr int kMaxNumber = 9999;
// The 4:3 picture at 1600 × 1200: every frame pixel 5 across and 6 down.
constexpr int kAcross = 5, kDown = 6;

void write_to(png_structp png, png_bytep bytes, size_t size) {
    static_cast<files::FileWriter*>(png_get_io_ptr(png))->write(bytes, size);
}

void flush_nothing(png_structp) {}

// Encodes an RGB image into `out`; a nonzero `across` adds the pHYs chunk
// (pixels per unit across and down). A failed write shows in `out`.
bool write_png(files::FileWriter& out, const uint8_t* rgb, int width, int height, uint32_t across,
               uint32_t down) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = png != nullptr && info != nullptr;
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &out, write_to, flush_nothing);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                     8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        // Pixels per unit, no unit: 6 across for every 5 down makes each pixel 5:6.
        if (across != 0) png_set_pHYs(png, info, across, down, PNG_RESOLUTION_UNKNOWN);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            png_write_row(png, const_cast<png_bytep>(rgb + size_t(y) * size_t(width) * 3));
        }
        png_write_end(png, info);
    } else {
        ok = false;
    }
    if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    return ok;
}

}  // namespace

std::string save_screenshot(const std::string& folder, const uint8_t* rgb, std::string& error,
                            const uint8_t* wide_rgb) {
    std::vector<uint8_t> wide(size_t{pc::kScreenWidth} * kAcross * pc::kScreenHeight * kDown * 3);
    if (wide_rgb != nullptr) std::memcpy(wide.data(), wide_rgb, wide.size());
    for (int y = 0; wide_rgb == nullptr && y < pc::kScreenHeight * kDown; ++y) {
        const uint8_t* row = rgb + size_t(y / kDown) * pc::kScreenWidth * 3;
        uint8_t* out = wide.data() + size_t(y) * pc::kScreenWidth * kAcross * 3;
        for (int x = 0; x < pc::kScreenWidth * kAcross; ++x)
            std::memcpy(out + x * 3, row + (x / kAcross) * 3, 3);
    }
    return save_screenshot(folder, {rgb, pc::kScreenWidth, pc::kScreenHeight, 6, 5}, wide.data(),
                           error);
}

std::string save_screenshot(const std::string& folder, const ScreenshotPicture& shot,
                            const uint8_t* wide, std::string& error) {
    const std::string base = folder.empty() ? std::string() : folder + "/";
    const auto write_shot = [&](files::FileWriter& out) {
        return write_png(out, shot.rgb, shot.width, shot.height, shot.across, shot.down);
    };

    // Both pictures are written whole under temporary names first, then given
    // the first free number: a screenshot appears complete or not at all, and
    // a name taken meanwhile is never overwritten.
    files::FileWriter frame, picture;
    const std::string first = base + "screenshot-0001.png";
    if (!frame.open(first, error) || !picture.open(first, error)) return {};
    if (!write_shot(frame) && !frame.failed()) {
        error = "cannot write " + first + ": the PNG could not be encoded";
        return {};
    }
    if (!write_png(picture, wide, kWideWidth, kWideHeight, 0, 0) && !picture.failed()) {
        error = "cannot write " + first + ": the PNG could not be encoded";
        return {};
    }
    for (int n = 1; n <= kMaxNumber; ++n) {
        char name[40], wide_name[40];
        std::snprintf(name, sizeof name, "screenshot-%04d.png", n);
        std::snprintf(wide_name, sizeof wide_name, "screenshot-%04d-4x3.png", n);
        std::string path = base + name, wide_path = base + wide_name;
        const auto claimed = frame.commit_as_new(path, error);
        if (claimed == files::FileWriter::Claim::Taken) continue;
        if (claimed == files::FileWriter::Claim::Failed) return {};
        const auto wide_claimed = picture.commit_as_new(wide_path, error);
        if (wide_claimed == files::FileWriter::Claim::Done) return path;
        std::remove(path.c_str());  // ours, a moment old: the pair goes together
        if (wide_claimed == files::FileWriter::Claim::Failed) return {};
        // The frame's writer has given its file away: it is written anew.
        if (!frame.open(first, error)) return {};
        write_shot(frame);
    }
    error = "no free screenshot name left in " + (folder.empty() ? std::string(".") : folder);
    return {};
}

}  // namespace host

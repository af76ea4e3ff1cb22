#include "host/sdl2/screenshot.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include "host/sdl2/frame_conversion.h"

namespace pc {

namespace {

constexpr int kMaxNumber = 9999;
// The 4:3 picture at 1600 × 1200: every frame pixel 5 across and 6 down.
constexpr int kAcross = 5, kDown = 6;

// A new file that was not there before (O_EXCL: a name taken meanwhile is never
// overwritten); -1 with errno EEXIST when taken.
int create_new(const std::string& path) {
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
}

// Writes an RGB image to `fd` (closed here); `aspect_5_6` adds the pHYs chunk.
bool write_png(int fd, const uint8_t* rgb, int width, int height, bool aspect_5_6,
               std::string& why) {
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        why = std::strerror(errno);
        close(fd);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = png != nullptr && info != nullptr;
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                     8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        // Pixels per unit, no unit: 6 across for every 5 down makes each pixel 5:6.
        if (aspect_5_6) png_set_pHYs(png, info, 6, 5, PNG_RESOLUTION_UNKNOWN);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            png_write_row(png, const_cast<png_bytep>(rgb + size_t(y) * size_t(width) * 3));
        }
        png_write_end(png, info);
    } else {
        ok = false;
    }
    if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    const bool closed = std::fclose(file) == 0;
    if (!ok || !closed) why = ok ? std::strerror(errno) : "the PNG could not be written";
    return ok && closed;
}

}  // namespace

std::string save_screenshot(const std::string& folder, const uint8_t* rgb, std::string& error,
                            const uint8_t* wide_rgb) {
    const std::string base = folder.empty() ? std::string() : folder + "/";
    for (int n = 1; n <= kMaxNumber; ++n) {
        char name[40], wide_name[40];
        std::snprintf(name, sizeof name, "screenshot-%04d.png", n);
        std::snprintf(wide_name, sizeof wide_name, "screenshot-%04d-4x3.png", n);
        const std::string path = base + name, wide_path = base + wide_name;
        const int fd = create_new(path);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            error = "cannot create " + path + ": " + std::strerror(errno);
            return {};
        }
        const int wide_fd = create_new(wide_path);
        if (wide_fd < 0) {
            const bool taken = errno == EEXIST;
            const std::string reason = std::strerror(errno);
            close(fd);
            unlink(path.c_str());
            if (taken) continue;
            error = "cannot create " + wide_path + ": " + reason;
            return {};
        }
        std::vector<uint8_t> wide(size_t{kFrameWidth} * kAcross * kFrameHeight * kDown * 3);
        if (wide_rgb != nullptr) std::memcpy(wide.data(), wide_rgb, wide.size());
        for (int y = 0; wide_rgb == nullptr && y < kFrameHeight * kDown; ++y) {
            const uint8_t* row = rgb + size_t(y / kDown) * kFrameWidth * 3;
            uint8_t* out = wide.data() + size_t(y) * kFrameWidth * kAcross * 3;
            for (int x = 0; x < kFrameWidth * kAcross; ++x)
                std::memcpy(out + x * 3, row + (x / kAcross) * 3, 3);
        }
        std::string why;
        if (!write_png(fd, rgb, kFrameWidth, kFrameHeight, true, why)) {
            close(wide_fd);
            unlink(path.c_str());
            unlink(wide_path.c_str());
            error = "cannot write " + path + ": " + why;
            return {};
        }
        if (!write_png(wide_fd, wide.data(), kFrameWidth * kAcross, kFrameHeight * kDown, false,
                       why)) {
            unlink(path.c_str());
            unlink(wide_path.c_str());
            error = "cannot write " + wide_path + ": " + why;
            return {};
        }
        return path;
    }
    error = "no free screenshot name left in " + (folder.empty() ? std::string(".") : folder);
    return {};
}

}  // namespace pc

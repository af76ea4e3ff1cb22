#include "host/sdl2/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include "host/sdl2/frame_conversion.h"

namespace pc {

namespace {
constexpr int kMaxNumber = 9999;
}

std::string save_screenshot(const std::string& folder, const uint8_t* rgb, std::string& error) {
    std::string path;
    int fd = -1;
    for (int n = 1; n <= kMaxNumber && fd < 0; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "screenshot-%04d.png", n);
        path = folder.empty() ? std::string(name) : folder + "/" + name;
        // O_EXCL: a name taken in the meantime is skipped, never overwritten.
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) {
            error = "cannot create " + path + ": " + std::strerror(errno);
            return {};
        }
    }
    if (fd < 0) {
        error = "no free screenshot name left in " + (folder.empty() ? std::string(".") : folder);
        return {};
    }
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        close(fd);
        unlink(path.c_str());
        return {};
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kFrameWidth;
    image.height = kFrameHeight;
    image.format = PNG_FORMAT_RGB;
    const bool written = png_image_write_to_stdio(&image, file, 0, rgb, 0, nullptr) != 0;
    const std::string png_message = image.message;
    png_image_free(&image);
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = "cannot write " + path + ": " +
                (written ? std::string(std::strerror(errno)) : png_message);
        unlink(path.c_str());
        return {};
    }
    return path;
}

}  // namespace pc

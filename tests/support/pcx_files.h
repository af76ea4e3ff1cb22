// Building PCX files for tests, and a scratch folder to write them in.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testing_support {

// A fresh folder of its own under the system's temporary one (mkdtemp: no
// other test, process or run shares it), removed with the object.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "wave-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::filesystem::filesystem_error(
                "mkdtemp", pattern, std::error_code(errno, std::generic_category()));
        path_ = pattern;
    }
    ~ScratchDir() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Header (xend, yend given), raw body, then the marker 12 and the palette.
inline std::vector<uint8_t> pcx_file(const std::vector<uint8_t>& body,
                                     const std::vector<uint8_t>& palette, uint16_t xend = 319,
                                     uint16_t yend = 199) {
    std::vector<uint8_t> f(128, 0);
    f.reserve(128 + body.size() + 1 + palette.size());
    f[0] = 10, f[1] = 5, f[2] = 1, f[3] = 8;
    f[8] = xend & 0xFF, f[9] = xend >> 8, f[10] = yend & 0xFF, f[11] = yend >> 8;
    f[65] = 1;
    f[66] = (xend + 1) & 0xFF, f[67] = (xend + 1) >> 8;
    f.insert(f.end(), body.begin(), body.end());
    f.push_back(12);
    f.insert(f.end(), palette.begin(), palette.end());
    return f;
}

// Run-length encodes pixels one row at a time (rows of `width`), runs of at most 63.
inline std::vector<uint8_t> rle_encode(const std::vector<uint8_t>& pixels, size_t width) {
    std::vector<uint8_t> out;
    for (size_t row = 0; row < pixels.size(); row += width) {
        for (size_t i = row; i < row + width;) {
            size_t n = 1;
            while (i + n < row + width && n < 63 && pixels[i + n] == pixels[i]) ++n;
            if (n > 1 || pixels[i] >= 192) out.push_back(static_cast<uint8_t>(192 + n));
            out.push_back(pixels[i]);
            i += n;
        }
    }
    return out;
}

// A palette whose every byte differs from its neighbours': entry i = (i, 255 − i, 3i).
inline std::vector<uint8_t> test_palette() {
    std::vector<uint8_t> p(768);
    for (int i = 0; i < 256; ++i) {
        p[3 * i] = static_cast<uint8_t>(i);
        p[3 * i + 1] = static_cast<uint8_t>(255 - i);
        p[3 * i + 2] = static_cast<uint8_t>(3 * i);
    }
    return p;
}

}  // namespace testing_support

#include "tools/pcxtool/remap.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

#include "tools/pcxtool/fit.h"

namespace pcxtool {

namespace {

constexpr size_t kPixels = size_t{kScreenWidth} * kScreenHeight;

// The nearest colour by squared distance, weighted as the eye weighs red,
// green and blue (2:4:3, the usual cheap approximation); the lowest index on a tie.
class Nearest {
public:
    Nearest(const std::array<uint8_t, 768>& palette, int count)
        : palette_(palette), count_(count) {}

    uint8_t operator()(int r, int g, int b) {
        const uint32_t key = uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        if (const auto hit = known_.find(key); hit != known_.end()) return hit->second;
        int best = 0;
        int64_t best_distance = INT64_MAX;
        for (int i = 0; i < count_; ++i) {
            const int dr = r - palette_[3 * i], dg = g - palette_[3 * i + 1],
                      db = b - palette_[3 * i + 2];
            const int64_t d = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
            if (d < best_distance) best_distance = d, best = i;
        }
        known_.emplace(key, static_cast<uint8_t>(best));
        return static_cast<uint8_t>(best);
    }

private:
    const std::array<uint8_t, 768>& palette_;
    int count_;
    std::unordered_map<uint32_t, uint8_t> known_;
};

}  // namespace

Indexed to_given_palette(const std::vector<uint8_t>& rgb, const std::array<uint8_t, 768>& palette,
                         int count, float dither) {
    if (rgb.size() != kPixels * 3) throw std::invalid_argument("the screen is 320 x 200 RGB");
    if (count < 1 || count > 256) throw std::invalid_argument("a palette of 1 to 256 colours");
    Indexed out;
    out.palette = palette;
    out.pixels.resize(kPixels);
    Nearest nearest(palette, count);
    // Each row's error, carried to the next: levels in 1/16 steps, the
    // colour plus its error held to 0..255 before the search.
    const int weight = static_cast<int>(std::clamp(dither, 0.0f, 1.0f) * 16.0f + 0.5f);
    std::vector<int32_t> here((kScreenWidth + 2) * 3), below((kScreenWidth + 2) * 3);
    for (uint32_t y = 0; y < kScreenHeight; ++y) {
        std::fill(below.begin(), below.end(), 0);
        for (uint32_t x = 0; x < kScreenWidth; ++x) {
            const size_t i = size_t{y} * kScreenWidth + x;
            int want[3];
            for (int c = 0; c < 3; ++c)
                want[c] = std::clamp(rgb[3 * i + c] + here[3 * (x + 1) + c] / 256, 0, 255);
            const uint8_t chosen = nearest(want[0], want[1], want[2]);
            out.pixels[i] = chosen;
            if (weight == 0) continue;
            for (int c = 0; c < 3; ++c) {
                // In 1/256ths: 7, 3, 5 and 1 sixteenths of the error, times the weight.
                const int32_t error = (want[c] - palette[3 * chosen + c]) * weight;
                here[3 * (x + 2) + c] += error * 7;
                below[3 * x + c] += error * 3;
                below[3 * (x + 1) + c] += error * 5;
                below[3 * (x + 2) + c] += error;
            }
        }
        std::swap(here, below);
    }
    return out;
}

}  // namespace pcxtool

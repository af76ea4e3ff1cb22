/*
 * Turns indexed frames into Y, Cb and Cr planes, mostly by table lookup. The constructor fixes
 * which source column and row each output pixel reads; write() refreshes the colour tables through
 * take_colours(), then fills luma, then chroma. Maps and tables persist between frames, so one
 * object serves one output size.
 */
#include "host/capture/yuv_planes.h"

#include <cmath>
#include <cstring>

namespace host {

namespace {

constexpr int kWidth = pc::kScreenWidth, kHeight = pc::kScreenHeight;
// Green's weight is the remainder, 0.7152, so the three sum to 1 and a grey has no colour
// difference.
constexpr double kKr = 0.2126, kKb = 0.0722, kKg = 1 - kKr - kKb;

// Nearest neighbour: the source of each of `out` pixels, the one under its centre.
std::vector<uint16_t> source_map(int out, int source) {
    std::vector<uint16_t> map(static_cast<size_t>(out));
    // The centre i + 0.5 is scaled in whole numbers: stretching 320 to 640, i = 1 gives 3 * 320 /
    // 1280 = 0 and i = 2 gives 5 * 320 / 1280 = 1. The last, 639, gives 319, so the index stays
    // inside the source.
    for (int i = 0; i < out; ++i)
        map[size_t(i)] = uint16_t((2 * int64_t{i} + 1) * source / (2 * int64_t{out}));
    return map;
}

// Full-range values (0..255) of the brightness and the two colour differences.
struct Components {
    double y, cb, cr;  // y 0..255; cb, cr -127.5..127.5
};
Components components(uint8_t r, uint8_t g, uint8_t b) {
    // The divisors bring the extremes to 127.5: pure blue has y = 18.411, and 236.589 / 1.8556 =
    // 127.5.
    const double y = kKr * r + kKg * g + kKb * b;
    return {y, (b - y) / (2 * (1 - kKb)), (r - y) / (2 * (1 - kKr))};
}

}  // namespace

Ycbcr bt709_limited(uint8_t r, uint8_t g, uint8_t b) {
    const Components c = components(r, g, b);
    return {uint8_t(std::lround(16 + c.y * 219 / 255)),
            uint8_t(std::lround(128 + c.cb * 224 / 255)),
            uint8_t(std::lround(128 + c.cr * 224 / 255))};
}

YuvPlanes::YuvPlanes(int width, int height)
    : width_(width),
      height_(height),
      column_(source_map(width, kWidth)),
      row_(source_map(height, kHeight)) {
    for (int i = 0; i < width / 2; ++i) {
        left_.push_back(column_[size_t(2 * i)]);
        right_.push_back(column_[size_t(2 * i + 1)]);
    }
    for (int j = 0; j < height / 2; ++j) {
        top_.push_back(row_[size_t(2 * j)]);
        bottom_.push_back(row_[size_t(2 * j + 1)]);
    }
}

void YuvPlanes::take_colours(const std::array<uint8_t, 768>& colours) {
    // colours_ starts as zeros, so without the flag a first palette of pure black would match and
    // leave the tables unfilled.
    if (have_colours_ && colours == colours_) return;
    colours_ = colours;
    have_colours_ = true;
    for (size_t i = 0; i < 256; ++i) {
        const uint8_t r = colours[3 * i], g = colours[3 * i + 1], b = colours[3 * i + 2];
        luma_[i] = bt709_limited(r, g, b).y;
        const Components c = components(r, g, b);
        const auto sixty_fourths = [](double v) {
            return uint32_t(std::lround((128 + v * 224 / 255) * 64));
        };
        // A half holds at most 240 * 64 = 15360, so four reach 61440, below 65536.
        chroma_[i] = sixty_fourths(c.cb) | sixty_fourths(c.cr) << 16;
    }
}

void YuvPlanes::write(const RecordedPicture& picture, uint8_t* const planes[3],
                      const int strides[3]) {
    take_colours(picture.colours);
    const uint8_t* pixels = picture.pixels.data();
    const size_t w = size_t(width_);
    for (size_t y = 0; y < size_t(height_); ++y) {
        uint8_t* out = planes[0] + ptrdiff_t(y) * strides[0];
        // The map never decreases, so equal source rows are neighbours and the output row just
        // written can be copied. Only w bytes are, leaving any stride padding alone.
        if (y > 0 && row_[y] == row_[y - 1]) {
            std::memcpy(out, out - strides[0], w);
            continue;
        }
        // The row's 320 brightnesses, then each video pixel's from them.
        const uint8_t* source = pixels + size_t{row_[y]} * kWidth;
        std::array<uint8_t, kWidth> luma;
        for (size_t x = 0; x < kWidth; ++x) luma[x] = luma_[source[x]];
        for (size_t x = 0; x < w; ++x) out[x] = luma[column_[x]];
    }
    const size_t cw = w / 2;
    for (size_t j = 0; j < size_t(height_ / 2); ++j) {
        uint8_t* cb = planes[1] + ptrdiff_t(j) * strides[1];
        uint8_t* cr = planes[2] + ptrdiff_t(j) * strides[2];
        // Both source rows must match. At height 800, chroma rows 0 and 1 each read source row 0
        // twice, so the second is a copy.
        if (j > 0 && top_[j] == top_[j - 1] && bottom_[j] == bottom_[j - 1]) {
            std::memcpy(cb, cb - strides[1], cw);
            std::memcpy(cr, cr - strides[2], cw);
            continue;
        }
        // The 320 columns' sums of the two rows, then each sample's two columns.
        const uint8_t* top = pixels + size_t{top_[j]} * kWidth;
        const uint8_t* bottom = pixels + size_t{bottom_[j]} * kWidth;
        std::array<uint32_t, kWidth> pairs;
        for (size_t x = 0; x < kWidth; ++x) pairs[x] = chroma_[top[x]] + chroma_[bottom[x]];
        for (size_t i = 0; i < cw; ++i) {
            // Four values in 1/64ths: the sum is the mean in 1/256ths.
            const uint32_t sum = pairs[left_[i]] + pairs[right_[i]];
            // Adding 128 rounds to the nearest: four neutral values of 8192 sum to 32768, and
            // 32896 >> 8 = 128.
            cb[i] = uint8_t(((sum & 0xFFFF) + 128) >> 8);
            cr[i] = uint8_t(((sum >> 16) + 128) >> 8);
        }
    }
}

}  // namespace host

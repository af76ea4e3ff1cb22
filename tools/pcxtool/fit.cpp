/*
 * Draws a picture at its placement on a black screen-sized RGB buffer. render() flattens
 * transparency first, then either copies pixels straight across or has pixman resample them into a
 * 32-bit screen that is unpacked to bytes at the end. Failures to build the resampler's images or
 * filter come out as exceptions.
 */
#include "tools/pcxtool/fit.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace pcxtool {

namespace {

// Adding 127 rounds to nearest: 3 at alpha 128 is 511 / 255 = 2, where plain division gives 1. The
// result never exceeds alpha, as premultiplied words require.
uint8_t over_black(uint8_t c, uint8_t alpha) {
    return static_cast<uint8_t>((c * alpha + 127) / 255);
}

struct ImageDeleter {
    void operator()(pixman_image_t* i) const { pixman_image_unref(i); }
};
using Image = std::unique_ptr<pixman_image_t, ImageDeleter>;

}  // namespace

std::vector<uint8_t> render(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height,
                            const Placement& where) {
    std::vector<uint8_t> rgb(size_t{kScreenWidth} * kScreenHeight * 3, 0);
    if (where.identity(width, height) && where.dst_x == 0 && where.dst_y == 0) {
        for (size_t i = 0; i < size_t{width} * height; ++i) {
            const uint8_t* s = &rgba[4 * i];
            for (int c = 0; c < 3; ++c) rgb[3 * i + c] = over_black(s[c], s[3]);
        }
        return rgb;
    }

    // pixman takes premultiplied native-endian ARGB words.
    std::vector<uint32_t> src(size_t{width} * height);
    for (size_t i = 0; i < src.size(); ++i) {
        const uint8_t* s = &rgba[4 * i];
        src[i] = uint32_t{s[3]} << 24 | uint32_t{over_black(s[0], s[3])} << 16 |
                 uint32_t{over_black(s[1], s[3])} << 8 | over_black(s[2], s[3]);
    }
    std::vector<uint32_t> dst(size_t{kScreenWidth} * kScreenHeight, 0);
    // The images use the vectors' memory without owning it, so src and dst must outlive them;
    // being declared earlier, they do.
    Image source(pixman_image_create_bits(PIXMAN_a8r8g8b8, static_cast<int>(width),
                                          static_cast<int>(height), src.data(),
                                          static_cast<int>(width * 4)));
    Image screen(pixman_image_create_bits(PIXMAN_x8r8g8b8, kScreenWidth, kScreenHeight, dst.data(),
                                          kScreenWidth * 4));
    if (!source || !screen) throw std::runtime_error("out of memory for the resampler");

    // Screen pixel (x, y) of the destination rectangle samples source point
    // (src_x + (x + ½) · sx, src_y + (y + ½) · sy).
    const double sx = where.src_w / where.dst_w, sy = where.src_h / where.dst_h;
    // The matrix maps screen to source, so a 640-pixel source width on 320 gives a scale of 2.
    // pixman adds the half pixel itself by sampling at pixel centres.
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    t.matrix[0][0] = pixman_double_to_fixed(sx);
    t.matrix[1][1] = pixman_double_to_fixed(sy);
    t.matrix[0][2] = pixman_double_to_fixed(where.src_x);
    t.matrix[1][2] = pixman_double_to_fixed(where.src_y);
    pixman_image_set_transform(source.get(), &t);
    pixman_image_set_repeat(source.get(), PIXMAN_REPEAT_PAD);  // edges extend, never fade to black

    int n_params = 0;
    // The filter gets the same scales, so at 2 the box spans two source pixels; the last two
    // arguments give 2^4 = 16 sub-pixel phases per axis.
    std::unique_ptr<pixman_fixed_t, decltype(&free)> params(
        pixman_filter_create_separable_convolution(
            &n_params, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy), PIXMAN_KERNEL_CUBIC,
            PIXMAN_KERNEL_CUBIC, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 4, 4),
        &free);
    if (!params || !pixman_image_set_filter(source.get(), PIXMAN_FILTER_SEPARABLE_CONVOLUTION,
                                            params.get(), n_params))
        throw std::runtime_error("the resampler refused its filter");

    // SRC overwrites the rectangle; colours already multiplied by alpha equal the picture over
    // black. Outside it dst keeps its zeros, which become the bars.
    pixman_image_composite32(PIXMAN_OP_SRC, source.get(), nullptr, screen.get(), 0, 0, 0, 0,
                             static_cast<int32_t>(where.dst_x), static_cast<int32_t>(where.dst_y),
                             static_cast<int32_t>(where.dst_w), static_cast<int32_t>(where.dst_h));
    for (size_t i = 0; i < dst.size(); ++i) {
        rgb[3 * i] = static_cast<uint8_t>(dst[i] >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(dst[i] >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(dst[i]);
    }
    return rgb;
}

}  // namespace pcxtool

/*
 * Turns 320 x 200 RGB screens into palette indices. Both entry points check the size of each
 * screen, try exact_colours first and run libimagequant only when that gives nothing. The palette
 * is then ordered for size before the darkest colour goes to index 0, as the later step has the
 * last word on that index. One entry point returns a picture; the other joins its screens into one
 * tall picture and keeps only the palette.
 */
#include "tools/pcxtool/quantise.h"

#include <libimagequant.h>

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <stdexcept>

#include "tools/pcxtool/fit.h"

#ifdef PCXTOOL_WITH_OPENMP
#include <omp.h>
#endif

namespace pcxtool {

namespace {

constexpr size_t kPixels = size_t{kScreenWidth} * kScreenHeight;

// The destroy function is part of the type, so each handle is released on return and on a throw
// alike.
template <auto destroy>
struct Destroyer {
    template <typename T>
    void operator()(T* p) const {
        destroy(p);
    }
};

Indexed quantised(const std::vector<uint8_t>& rgb, float dither, int colours) {
#ifdef PCXTOOL_WITH_OPENMP
    // The quantiser's OpenMP threads cost more than they save on 64000 pixels:
    // one thread is several times faster, more so on a busy machine.
    omp_set_num_threads(1);
#endif
    const size_t pixels = rgb.size() / 3;
    // Three screens joined by shared_palette make 192000 pixels, so 600 rows.
    const int rows = static_cast<int>(pixels / kScreenWidth);
    std::vector<uint8_t> rgba(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
        std::copy_n(&rgb[3 * i], 3, &rgba[4 * i]);
        rgba[4 * i + 3] = 0xFF;
    }
    std::unique_ptr<liq_attr, Destroyer<liq_attr_destroy>> attr(liq_attr_create());
    // The slowest, most careful search: 64000 pixels take it a fraction of a second.
    if (!attr || liq_set_max_colors(attr.get(), colours) != LIQ_OK ||
        liq_set_speed(attr.get(), 1) != LIQ_OK)
        throw std::runtime_error("the quantiser cannot start");
    // The image refers to rgba's memory without copying it, so rgba must outlive it unchanged.
    std::unique_ptr<liq_image, Destroyer<liq_image_destroy>> image(
        liq_image_create_rgba(attr.get(), rgba.data(), kScreenWidth, rows, 0));
    liq_result* raw = nullptr;
    if (!image || liq_image_quantize(image.get(), attr.get(), &raw) != LIQ_OK)
        throw std::runtime_error("the quantiser failed");
    std::unique_ptr<liq_result, Destroyer<liq_result_destroy>> result(raw);
    liq_set_dithering_level(result.get(), dither);

    Indexed out;
    out.pixels.resize(pixels);
    if (liq_write_remapped_image(result.get(), image.get(), out.pixels.data(), pixels) != LIQ_OK)
        throw std::runtime_error("the quantiser could not map the picture");
    // Read after the remapping, which can still adjust the palette; the result owns it.
    const liq_palette* pal = liq_get_palette(result.get());
    for (unsigned i = 0; i < pal->count && i < 256; ++i) {
        out.palette[3 * i] = pal->entries[i].r;
        out.palette[3 * i + 1] = pal->entries[i].g;
        out.palette[3 * i + 2] = pal->entries[i].b;
    }
    return out;
}

}  // namespace

Indexed to_palette(const std::vector<uint8_t>& rgb, float dither, int colours) {
    if (rgb.size() != kPixels * 3) throw std::invalid_argument("the screen is 320 x 200 RGB");
    std::optional<Indexed> out = exact_colours(rgb, colours);
    if (!out) out = quantised(rgb, dither, colours);
    order_for_size(*out);
    put_darkest_first(*out);
    // Without the move, returning *out would copy the pixels.
    return std::move(*out);
}

std::array<uint8_t, 768> shared_palette(const std::vector<std::vector<uint8_t>>& screens) {
    std::vector<uint8_t> all;
    all.reserve(screens.size() * kPixels * 3);
    for (const std::vector<uint8_t>& rgb : screens) {
        if (rgb.size() != kPixels * 3) throw std::invalid_argument("the screen is 320 x 200 RGB");
        all.insert(all.end(), rgb.begin(), rgb.end());
    }
    std::optional<Indexed> set = exact_colours(all, 256);
    // No dithering, since the remapped pixels are dropped here.
    if (!set) set = quantised(all, 0.0f, 256);
    order_for_size(*set);
    put_darkest_first(*set);
    return set->palette;
}

}  // namespace pcxtool

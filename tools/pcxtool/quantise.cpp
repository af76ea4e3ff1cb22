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

uint32_t colour_at(const std::vector<uint8_t>& rgb, size_t i) {
    return uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
}

// `rgb` is 320 pixels wide and any number of rows high (a set of pictures one
// under the other, for one palette).
std::optional<Indexed> exact(const std::vector<uint8_t>& rgb, int colours) {
    const size_t pixels = rgb.size() / 3;
    std::map<uint32_t, uint8_t> index;
    for (size_t i = 0; i < pixels; ++i) {
        if (index.emplace(colour_at(rgb, i), 0).second && index.size() > size_t(colours))
            return std::nullopt;
    }
    Indexed out;
    uint8_t next = 0;
    for (auto& [colour, i] : index) {
        i = next++;
        out.palette[3 * i] = static_cast<uint8_t>(colour >> 16);
        out.palette[3 * i + 1] = static_cast<uint8_t>(colour >> 8);
        out.palette[3 * i + 2] = static_cast<uint8_t>(colour);
    }
    out.pixels.resize(pixels);
    for (size_t i = 0; i < pixels; ++i) out.pixels[i] = index[colour_at(rgb, i)];
    return out;
}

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
    std::optional<Indexed> out = exact(rgb, colours);
    if (!out) out = quantised(rgb, dither, colours);
    order_for_size(*out);
    put_darkest_first(*out);
    return std::move(*out);
}

std::array<uint8_t, 768> shared_palette(const std::vector<std::vector<uint8_t>>& screens) {
    std::vector<uint8_t> all;
    all.reserve(screens.size() * kPixels * 3);
    for (const std::vector<uint8_t>& rgb : screens) {
        if (rgb.size() != kPixels * 3) throw std::invalid_argument("the screen is 320 x 200 RGB");
        all.insert(all.end(), rgb.begin(), rgb.end());
    }
    std::optional<Indexed> set = exact(all, 256);
    if (!set) set = quantised(all, 0.0f, 256);
    order_for_size(*set);
    put_darkest_first(*set);
    return set->palette;
}

void put_darkest_first(Indexed& picture) {
    std::array<bool, 256> used{};
    for (const uint8_t p : picture.pixels) used[p] = true;
    const auto luma = [&](int i) {
        const uint8_t* c = &picture.palette[3 * i];
        return 299 * c[0] + 587 * c[1] + 114 * c[2];
    };
    // A used black, else a spare entry made black, else the darkest colour used.
    int first = -1, spare = -1, darkest = -1;
    for (int i = 0; i < 256; ++i) {
        if (!used[i]) {
            if (spare < 0) spare = i;
            continue;
        }
        if (luma(i) == 0 && first < 0) first = i;
        if (darkest < 0 || luma(i) < luma(darkest)) darkest = i;
    }
    if (first < 0 && spare >= 0) {
        first = spare;
        std::fill_n(&picture.palette[3 * spare], 3, 0);
    }
    if (first < 0) first = darkest;
    if (first <= 0) return;
    // The entries before it move up one: the order for size is otherwise kept.
    std::array<uint8_t, 256> renumber;
    for (int i = 0; i < 256; ++i)
        renumber[i] = static_cast<uint8_t>(i < first ? i + 1 : i == first ? 0 : i);
    std::array<uint8_t, 768> palette;
    for (int i = 0; i < 256; ++i)
        std::copy_n(&picture.palette[3 * i], 3, &palette[3 * renumber[i]]);
    for (uint8_t& p : picture.pixels) p = renumber[p];
    picture.palette = palette;
}

void order_for_size(Indexed& picture) {
    // Lone pixels per colour, counted as the encoder sees them: line by line.
    std::array<uint32_t, 256> lone{};
    for (size_t y = 0; y < picture.pixels.size() / kScreenWidth; ++y) {
        const uint8_t* row = &picture.pixels[y * kScreenWidth];
        for (uint32_t x = 0; x < kScreenWidth; ++x) {
            const bool alone =
                (x == 0 || row[x - 1] != row[x]) && (x + 1 == kScreenWidth || row[x + 1] != row[x]);
            lone[row[x]] += alone;
        }
    }
    std::array<uint8_t, 256> order;  // order[new] = old
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](uint8_t a, uint8_t b) { return lone[a] > lone[b]; });
    std::array<uint8_t, 256> renumber;
    std::array<uint8_t, 768> palette;
    for (int n = 0; n < 256; ++n) {
        renumber[order[n]] = static_cast<uint8_t>(n);
        std::copy_n(&picture.palette[3 * order[n]], 3, &palette[3 * n]);
    }
    for (uint8_t& p : picture.pixels) p = renumber[p];
    picture.palette = palette;
}

}  // namespace pcxtool

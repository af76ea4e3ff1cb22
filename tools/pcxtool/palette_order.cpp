/*
 * Numbers the colours of a 256-colour picture. One function builds an indexed picture from RGB
 * when its colours are few enough; the other two renumber an existing one, moving palette entries
 * and pixel indices together so that the picture looks the same. Putting the darkest first has to
 * come last, since sorting for size could move that colour off index 0 again.
 */
#include "tools/pcxtool/palette_order.h"

#include <algorithm>
#include <map>
#include <numeric>

#include "tools/pcxtool/fit.h"  // the screen's width

namespace pcxtool {

namespace {

uint32_t colour_at(const std::vector<uint8_t>& rgb, size_t i) {
    return uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
}

}  // namespace

// Two passes: the first collects the distinct colours and gives up at the first one too many, the
// second writes indices. `colours` must be at most 256, as an index is one byte.
std::optional<Indexed> exact_colours(const std::vector<uint8_t>& rgb, int colours) {
    const size_t pixels = rgb.size() / 3;
    std::map<uint32_t, uint8_t> index;
    for (size_t i = 0; i < pixels; ++i) {
        if (index.emplace(colour_at(rgb, i), 0).second && index.size() > size_t(colours))
            return std::nullopt;
    }
    Indexed out;
    uint8_t next = 0;
    // The map runs in ascending key order, so entries are sorted by red, then green, then blue,
    // and a black in the picture gets index 0. Unused entries stay black.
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

void put_darkest_first(Indexed& picture) {
    std::array<bool, 256> used{};
    for (const uint8_t p : picture.pixels) used[p] = true;
    // The weights are all positive, so the sum is 0 for pure black alone.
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
    // Reached only when all 256 entries are in use and none is black, so `darkest` is set.
    if (first < 0) first = darkest;
    if (first <= 0) return;
    // The entries before it move up one: the order for size is otherwise kept.
    std::array<uint8_t, 256> renumber;
    // With first = 3, the entries 0, 1, 2 become 1, 2, 3, entry 3 becomes 0, and 4 onwards stay.
    for (int i = 0; i < 256; ++i)
        renumber[i] = static_cast<uint8_t>(i < first ? i + 1 : i == first ? 0 : i);
    std::array<uint8_t, 768> palette;
    for (int i = 0; i < 256; ++i)
        std::copy_n(&picture.palette[3 * i], 3, &palette[3 * renumber[i]]);
    for (uint8_t& p : picture.pixels) p = renumber[p];
    picture.palette = palette;
}

// In a PCX a byte of 0xC0 or more announces a run, so a lone pixel of index 192 or above costs two
// bytes and a lower one costs one. Colours often alone therefore get the low indices.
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
    // Stable, so colours with equal counts keep their earlier order.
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

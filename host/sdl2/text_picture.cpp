/*
 * Scales the text screen in two steps: each output row blends at most two source rows, which
 * across() has first stretched to the output width. The taps made by make_text_tables() name the
 * source pixels and the weight for both directions.
 */
#include "host/sdl2/text_picture.h"

#include <cstring>
#include <vector>

#include "pc/text_screen.h"

namespace host {

ScalerTables make_text_tables(const Rect& dest, Scaling scaling) {
    ScalerTables t;
    t.dest = dest;
    // An empty rectangle gets no taps, and draw_text_picture() returns on its zero size before
    // looking for one.
    if (dest.w <= 0 || dest.h <= 0) {
        t.dest = {0, 0, 0, 0};
        return t;
    }
    const Scaling used = scaling == Scaling::Integer ? Scaling::Sharp : scaling;
    t.columns = scale_taps(pc::kTextScreenWidth, dest.w, used);
    t.rows = scale_taps(pc::kTextScreenHeight, dest.h, used);
    return t;
}

void draw_text_picture(const uint8_t* indexes, const uint32_t* palette, const ScalerTables& tables,
                       uint8_t* out, size_t pitch) {
    const int w = tables.dest.w, h = tables.dest.h;
    if (w <= 0 || h <= 0) return;
    const size_t bytes = size_t(w) * 4;
    std::vector<uint8_t> first(bytes), second(bytes);
    // One source row scaled across.
    const auto across = [&](int row, uint8_t* line) {
        const uint8_t* src = indexes + size_t(row) * pc::kTextScreenWidth;
        for (int x = 0; x < w; ++x) {
            const ScaleTap& tap = tables.columns[static_cast<size_t>(x)];
            // The mask keeps any index inside the palette's 16 entries.
            uint32_t a = palette[src[tap.first] & 15];
            // Weight 0 means the first pixel alone, so `second` is not read.
            if (tap.weight != 0) {
                const uint32_t b = palette[src[tap.second] & 15];
                uint32_t c = 0;
                for (int k = 0; k < 32; k += 8)
                    c |= blend_channel((a >> k) & 0xFF, (b >> k) & 0xFF, tap.weight) << k;
                a = c;
            }
            std::memcpy(line + size_t(x) * 4, &a, 4);
        }
    };
    for (int y = 0; y < h; ++y) {
        const ScaleTap& tap = tables.rows[static_cast<size_t>(y)];
        uint8_t* dst = out + size_t(y) * pitch;
        across(tap.first, first.data());
        if (tap.weight == 0) {
            std::memcpy(dst, first.data(), bytes);
            continue;
        }
        across(tap.second, second.data());
        // Blending byte by byte is right only when each channel fills a whole byte, so the caller
        // must pass a target laid out that way.
        for (size_t k = 0; k < bytes; ++k)
            dst[k] = static_cast<uint8_t>(blend_channel(first[k], second[k], tap.weight));
    }
}

}  // namespace host

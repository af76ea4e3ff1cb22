#include "host/sdl2/frame_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/sdl2/frame_conversion.h"

namespace host {

namespace {

// How dark scan lines get at the edge of an emulated row: gentle, so text stays readable.
constexpr double kScanDepth = 0.4;

uint32_t blend_pixel(uint32_t a, uint32_t b, uint32_t weight) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= blend_channel((a >> shift) & 0xFF, (b >> shift) & 0xFF, weight) << shift;
    return out;
}

}  // namespace

std::vector<ScaleTap> scale_taps(int in, int out, Scaling scaling) {
    std::vector<ScaleTap> taps(static_cast<size_t>(std::max(out, 0)));
    if (in <= 0 || out <= 0) return taps;
    const int64_t n = in, d = out;
    for (int64_t i = 0; i < d; ++i) {
        ScaleTap& t = taps[static_cast<size_t>(i)];
        if (scaling != Scaling::Sharp || d < n) {
            // The source pixel under the output pixel's centre.
            t.first = t.second = static_cast<uint16_t>((2 * i + 1) * n / (2 * d));
            continue;
        }
        // Sharp bilinear: the frame blown up by k = ceil(d / n) (nearest),
        // then sampled bilinearly at the output pixel's centre. In units of
        // 1/(2d) of that k-fold picture the centre, less half a pixel, is
        // (2i + 1) n k - d: the sample lies between pixels i0 and i0 + 1,
        // and blends only where those come from two source pixels, within
        // half a k-fold pixel of an edge.
        const int64_t k = (d + n - 1) / n;
        const int64_t at = (2 * i + 1) * n * k - d;
        const int64_t i0 = at / (2 * d), rest = at % (2 * d);
        const int64_t a = std::min(i0 / k, n - 1), b = std::min((i0 + 1) / k, n - 1);
        t.first = t.second = static_cast<uint16_t>(a);
        if (a == b) continue;
        const int64_t weight = (rest * 256 + d) / (2 * d);
        if (weight <= 0) continue;
        if (weight >= 256) {
            t.first = t.second = static_cast<uint16_t>(b);
            continue;
        }
        t.second = static_cast<uint16_t>(b);
        t.weight = static_cast<uint16_t>(weight);
    }
    return taps;
}

std::vector<uint16_t> scan_line_levels(int in, int out) {
    std::vector<uint16_t> levels(static_cast<size_t>(std::max(out, 0)), 256);
    if (in <= 0 || out < 2 * in) return levels;
    for (int64_t i = 0; i < out; ++i) {
        // Where the row's centre falls in its emulated row, -1 (top) to 1 (bottom).
        const int64_t at = (2 * i + 1) * in % (2 * int64_t{out});
        const double d = 2.0 * static_cast<double>(at) / (2.0 * out) - 1.0;
        levels[static_cast<size_t>(i)] =
            static_cast<uint16_t>(std::lround(256 * (1 - kScanDepth * d * d)));
    }
    return levels;
}

ScalerTables make_scaler_tables(const Rect& dest, Scaling scaling, Look look) {
    ScalerTables t;
    t.dest = dest;
    if (dest.w <= 0 || dest.h <= 0) {
        t.dest = {0, 0, 0, 0};
        return t;
    }
    // Integer scaling's rows are whole multiples; its columns (the width at
    // 4:3, 5/6 of the row factor) get the sharp scaling's even cells.
    const Scaling across = scaling == Scaling::Integer ? Scaling::Sharp : scaling;
    t.columns = scale_taps(pc::kScreenWidth, dest.w, across);
    t.rows = scale_taps(pc::kScreenHeight, dest.h, scaling);
    if (look == Look::Crt) {
        t.levels = scan_line_levels(pc::kScreenHeight, dest.h);
        if (std::all_of(t.levels.begin(), t.levels.end(), [](uint16_t v) { return v == 256; }))
            t.levels.clear();
    }
    for (const ScaleTap& tap : t.columns) {
        if (!t.runs.empty() && t.runs.back().tap.first == tap.first &&
            t.runs.back().tap.second == tap.second && t.runs.back().tap.weight == tap.weight &&
            t.runs.back().count < UINT16_MAX) {
            ++t.runs.back().count;
        } else {
            t.runs.push_back({tap, 1});
        }
    }
    return t;
}

void FrameScaler::set_tables(ScalerTables tables) {
    tables_ = std::move(tables);
    for (auto& l : lines_) l.assign(static_cast<size_t>(tables_.dest.w), 0);
    line_row_[0] = line_row_[1] = -1;
}

const uint32_t* FrameScaler::line(const uint8_t* indexes, const uint32_t* palette, int row) {
    const int slot = row & 1;  // a row and the next never share a slot
    uint32_t* out = lines_[slot].data();
    if (line_row_[slot] == row) return out;
    line_row_[slot] = row;
    const uint8_t* src = indexes + size_t(row) * pc::kScreenWidth;
    for (const ScalerTables::Run& run : tables_.runs) {
        const uint32_t a = palette[src[run.tap.first]];
        const uint32_t c =
            run.tap.weight == 0 ? a : blend_pixel(a, palette[src[run.tap.second]], run.tap.weight);
        std::fill_n(out, run.count, c);
        out += run.count;
    }
    return lines_[slot].data();
}

void FrameScaler::draw(const uint8_t* indexes, const uint32_t* palette, const SourceDamage& damage,
                       uint32_t alpha, uint8_t* out, size_t pitch,
                       std::vector<std::pair<int, int>>& bands) {
    const int w = tables_.dest.w, h = tables_.dest.h;
    line_row_[0] = line_row_[1] = -1;  // the frame is another
    const size_t bytes = size_t(w) * 4;
    int band_start = -1;
    for (int y = 0; y < h; ++y) {
        const ScaleTap& tap = tables_.rows[static_cast<size_t>(y)];
        const bool dirty = damage.all || damage.row[tap.first] || damage.row[tap.second];
        if (!dirty) {
            if (band_start >= 0) bands.emplace_back(band_start, y);
            band_start = -1;
            continue;
        }
        if (band_start < 0) band_start = y;
        uint8_t* dst = out + size_t(y) * pitch;
        const uint32_t level =
            tables_.levels.empty() ? 256 : tables_.levels[static_cast<size_t>(y)];
        const auto* a = reinterpret_cast<const uint8_t*>(line(indexes, palette, tap.first));
        if (tap.weight == 0 && level == 256) {
            std::memcpy(dst, a, bytes);
            continue;
        }
        const auto* b = reinterpret_cast<const uint8_t*>(line(indexes, palette, tap.second));
        const uint32_t wb = tap.weight;
        // Byte by byte, so the compiler keeps it in vector registers.
        if (level == 256) {
            for (size_t k = 0; k < bytes; ++k)
                dst[k] = static_cast<uint8_t>(blend_channel(a[k], b[k], wb));
            continue;
        }
        for (size_t k = 0; k < bytes; ++k)
            dst[k] = static_cast<uint8_t>((blend_channel(a[k], b[k], wb) * level + 128) >> 8);
        if (alpha != 0) {
            for (int x = 0; x < w; ++x) {
                uint32_t p;
                std::memcpy(&p, dst + size_t(x) * 4, 4);
                p |= alpha;
                std::memcpy(dst + size_t(x) * 4, &p, 4);
            }
        }
    }
    if (band_start >= 0) bands.emplace_back(band_start, h);
}

void draw_picture_rgb(const pc::Frame& frame, int w, int h, Scaling scaling, Look look,
                      bool shadow_mask, uint8_t* rgb) {
    FrameScaler scaler;
    scaler.set_tables(make_scaler_tables({0, 0, w, h}, scaling, look));
    const ArgbTable palette = argb_table(*frame.dac, frame.pixel_mask);
    std::vector<uint8_t> argb(size_t(w) * size_t(h) * 4);
    std::vector<std::pair<int, int>> bands;
    scaler.draw(frame.pixels, palette.data(), SourceDamage{}, 0xFF000000u, argb.data(),
                size_t(w) * 4, bands);
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
        uint32_t p;
        std::memcpy(&p, &argb[i * 4], 4);
        uint8_t c[3] = {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                        static_cast<uint8_t>(p)};
        if (shadow_mask && look == Look::Crt) {
            const size_t lit = i % size_t(w) % 3;
            for (size_t k = 0; k < 3; ++k) {
                if (k != lit)
                    c[k] = static_cast<uint8_t>(
                        std::lround(static_cast<float>(c[k]) * kShadowMaskLevel));
            }
        }
        std::memcpy(rgb + i * 3, c, 3);
    }
}

}  // namespace host

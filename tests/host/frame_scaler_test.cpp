// The window's scaler: its tables and the frame it draws from them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "host/sdl2/frame_conversion.h"
#include "host/sdl2/frame_scaler.h"

namespace host {
namespace {

struct AxisCase {
    int in, out;
};
constexpr AxisCase kAxes[] = {{320, 320}, {320, 960},  {320, 1280}, {320, 1600}, {320, 1366},
                              {200, 240}, {200, 720},  {200, 960},  {200, 1200}, {200, 1080},
                              {320, 333}, {200, 4001}, {320, 7680}};

// Sharp bilinear: each source pixel is a run of unblended output pixels; an
// output pixel is blended only where its centre falls within half a pixel of
// the k-fold picture (k the whole factor at or above the scale) of an edge,
// by the bilinear share; at most one at each edge; every source pixel shown,
// in order.
TEST(ScaleTaps, SharpBlendsOnlyAtEachEdgeAsANearestBlowUpSampledBilinearly) {
    for (const AxisCase c : kAxes) {
        SCOPED_TRACE(testing::Message() << c.in << " -> " << c.out);
        const std::vector<ScaleTap> taps = scale_taps(c.in, c.out, Scaling::Sharp);
        ASSERT_EQ(taps.size(), size_t(c.out));
        const int k = (c.out + c.in - 1) / c.in;
        int expected_next = 0;
        int blended_at_edge = 0;  // of the edge before expected_next
        for (int i = 0; i < c.out; ++i) {
            const ScaleTap& t = taps[size_t(i)];
            const double centre = (i + 0.5) * c.in / c.out;  // in source pixels
            const double blown = centre * k - 0.5;           // between k-fold pixels
            const double share = blown - std::floor(blown);  // of the right one
            const int left = int(std::floor(blown)) / k, right = int(std::floor(blown) + 1) / k;
            if (t.weight == 0) {
                ASSERT_EQ(t.first, t.second);
                ASSERT_TRUE(t.first == expected_next || t.first == expected_next - 1) << i;
                if (t.first == expected_next) blended_at_edge = 0;
                expected_next = t.first + 1;
                continue;
            }
            ASSERT_EQ(t.second, t.first + 1);
            ASSERT_EQ(t.first, left) << i;
            ASSERT_EQ(t.second, right) << i;
            EXPECT_NEAR(t.weight / 256.0, share, 0.5 / 256 + 1e-9) << i;
            if (t.second == expected_next) blended_at_edge = 0;
            EXPECT_LE(++blended_at_edge, 1) << "two blended pixels at one edge, at " << i;
            expected_next = t.second + 1;
        }
        EXPECT_EQ(expected_next, c.in);
        if (c.out % c.in == 0) {
            for (int i = 0; i < c.out; ++i) EXPECT_EQ(taps[size_t(i)].weight, 0) << i;
        }
    }
}

// Nearest and integer never blend; at a whole multiple every pixel is exactly k wide.
TEST(ScaleTaps, NearestAndIntegerNeverBlendAndWholeMultiplesAreEven) {
    for (const Scaling s : {Scaling::Nearest, Scaling::Integer}) {
        for (const AxisCase c : kAxes) {
            const std::vector<ScaleTap> taps = scale_taps(c.in, c.out, s);
            std::vector<int> width(size_t(c.in), 0);
            for (const ScaleTap& t : taps) {
                ASSERT_EQ(t.weight, 0);
                ASSERT_LT(t.first, c.in);
                ++width[t.first];
            }
            if (c.out % c.in == 0) {
                for (int w : width) EXPECT_EQ(w, c.out / c.in) << c.in << " -> " << c.out;
            }
        }
    }
    EXPECT_TRUE(scale_taps(320, 0, Scaling::Sharp).empty());
    EXPECT_EQ(scale_taps(0, 5, Scaling::Sharp).size(), 5u);  // all zero, never a division by 0
}

TEST(ScanLines, BrightInTheMiddleOfEachRowDarkerAtItsEdgesOnlyWhereRowsAreTall) {
    for (const uint16_t v : scan_line_levels(200, 399)) EXPECT_EQ(v, 256);
    const std::vector<uint16_t> levels = scan_line_levels(200, 1200);  // 6 rows each
    for (int row = 0; row < 200; ++row) {
        const uint16_t* r = &levels[size_t(row) * 6];
        EXPECT_GT(r[2], r[0]);
        EXPECT_GT(r[3], r[5]);
        EXPECT_GE(r[0], 150);  // gentle: an edge keeps most of its light
        EXPECT_LE(r[2], 256);
    }
}

// Every output pixel straight from the taps' definition.
uint32_t reference_pixel(const std::vector<uint8_t>& frame, const uint32_t* palette,
                         const ScalerTables& t, int x, int y) {
    const ScaleTap c = t.columns[size_t(x)], r = t.rows[size_t(y)];
    auto across = [&](int row) {
        const uint32_t a = palette[frame[size_t(row) * 320 + c.first]];
        const uint32_t b = palette[frame[size_t(row) * 320 + c.second]];
        uint32_t out = 0;
        for (int s = 0; s < 32; s += 8)
            out |= blend_channel(a >> s & 255, b >> s & 255, c.weight) << s;
        return out;
    };
    const uint32_t top = across(r.first), bottom = across(r.second);
    const uint32_t level = t.levels.empty() ? 256 : t.levels[size_t(y)];
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8) {
        const uint32_t v = blend_channel(top >> s & 255, bottom >> s & 255, r.weight);
        out |= ((v * level + 128) >> 8) << s;
    }
    return level == 256 ? out : out | 0xFF000000u;
}

struct Picture {
    std::vector<uint8_t> frame = std::vector<uint8_t>(320 * 200);
    uint32_t palette[256];
    explicit Picture(uint32_t seed) {
        std::mt19937 random(seed);
        for (auto& p : frame) p = static_cast<uint8_t>(random());
        for (auto& c : palette) c = 0xFF000000u | (random() & 0xFFFFFF);
    }
};

struct DrawCase {
    int w, h;
    Scaling scaling;
    Look look;
};
constexpr DrawCase kDraws[] = {
    {960, 720, Scaling::Sharp, Look::Plain}, {1280, 960, Scaling::Sharp, Look::Plain},
    {1366, 1025, Scaling::Sharp, Look::Crt}, {960, 720, Scaling::Nearest, Look::Plain},
    {640, 400, Scaling::Integer, Look::Crt}, {321, 201, Scaling::Sharp, Look::Plain},
    {1600, 1200, Scaling::Sharp, Look::Crt},
};

// The one-pass scaler draws what the taps define, with a padded pitch, and
// writes nothing outside its rectangle.
TEST(FrameScaler, DrawsWhatTheTablesDefineAndNothingOutside) {
    const Picture p(7);
    for (const DrawCase& c : kDraws) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " scaling " << int(c.scaling)
                                        << " look " << int(c.look));
        FrameScaler scaler;
        scaler.set_tables(make_scaler_tables({0, 0, c.w, c.h}, c.scaling, c.look));
        const size_t pitch = size_t(c.w) * 4 + 12;
        std::vector<uint8_t> out(pitch * size_t(c.h) + 4, 0xAB);
        std::vector<std::pair<int, int>> bands;
        scaler.draw(p.frame.data(), p.palette, SourceDamage{}, 0xFF000000u, out.data(), pitch,
                    bands);
        ASSERT_EQ(bands.size(), 1u);
        EXPECT_EQ(bands[0], std::make_pair(0, c.h));
        int wrong = 0;
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                uint32_t got;
                std::memcpy(&got, &out[size_t(y) * pitch + size_t(x) * 4], 4);
                wrong += got != reference_pixel(p.frame, p.palette, scaler.tables(), x, y);
            }
            for (size_t k = size_t(c.w) * 4; k < pitch; ++k)
                ASSERT_EQ(out[size_t(y) * pitch + k], 0xAB);
        }
        EXPECT_EQ(wrong, 0);
    }
}

// After a change to a few source rows, only the output rows showing them are
// drawn, and the picture is the whole new frame's.
TEST(FrameScaler, DrawsOnlyTheRowsOfChangedSourceRows) {
    const Picture before(1), after_rows(2);
    for (const DrawCase& c : kDraws) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        FrameScaler scaler;
        scaler.set_tables(make_scaler_tables({0, 0, c.w, c.h}, c.scaling, c.look));
        const size_t pitch = size_t(c.w) * 4;
        std::vector<uint8_t> out(pitch * size_t(c.h)), fresh(out.size());
        std::vector<std::pair<int, int>> bands;
        scaler.draw(before.frame.data(), before.palette, SourceDamage{}, 0xFF000000u, out.data(),
                    pitch, bands);
        std::vector<uint8_t> frame = before.frame;
        SourceDamage damage;
        damage.all = false;
        for (const int row : {0, 57, 58, 199}) {
            std::copy_n(&after_rows.frame[size_t(row) * 320], 320, &frame[size_t(row) * 320]);
            damage.row[row] = true;
        }
        bands.clear();
        scaler.draw(frame.data(), before.palette, damage, 0xFF000000u, out.data(), pitch, bands);
        FrameScaler whole;
        whole.set_tables(scaler.tables());
        std::vector<std::pair<int, int>> unused;
        whole.draw(frame.data(), before.palette, SourceDamage{}, 0xFF000000u, fresh.data(), pitch,
                   unused);
        EXPECT_TRUE(out == fresh);
        int drawn = 0;
        for (const auto& [first, end] : bands) {
            ASSERT_LT(first, end);
            for (int y = first; y < end; ++y) {
                const ScaleTap& t = scaler.tables().rows[size_t(y)];
                EXPECT_TRUE(damage.row[t.first] || damage.row[t.second]) << y;
            }
            drawn += end - first;
        }
        EXPECT_LE(drawn, 4 * (c.h / 200 + 2));
        EXPECT_GT(drawn, 0);
    }
}

}  // namespace
}  // namespace host

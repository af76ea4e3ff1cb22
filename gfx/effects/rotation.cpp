#include "gfx/effects/rotation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gfx {

namespace {
constexpr double kAngleStep = 0.02453125;  // 6.28 / 256
constexpr int16_t kLastScale = 1009;
}  // namespace

void InitTables() {
    for (int16_t i = 0; i <= 255; ++i) {
        const double a = static_cast<double>(i) * kAngleStep;
        // The float constant widens to double; the casts truncate toward zero.
        cosTab[i] = static_cast<int32_t>(std::cos(a) * 1024.0f);
        sinTab[i] = static_cast<int32_t>(std::sin(a) * 1024.0f);
    }
    for (int16_t i = 0; i <= 199; ++i) {
        yTab[i] = static_cast<int16_t>(static_cast<uint16_t>((i << 8) + (i << 6)));
    }
    // Every sum is a multiple of 1/64, exact in single precision.
    float scale = 0.015625f;
    for (int16_t i = 0; i <= kLastScale; ++i) {
        scaleTab[i] = static_cast<int32_t>(scale * 1024.0f);
        scale += 0.015625f;
    }
}

namespace {

// The frame as the byte loop on the far pointers, for buffers that do not
// start at offset 0 of their segments (their 16-bit indices may wrap).
void rotate_bytewise(far_ptr<int8_t> image, far_ptr<int8_t> screen, int32_t c, int32_t s,
                     int32_t S) {
    // With |c|, |s| ≤ 1024 and S ≤ 16160 every product stays below 2^23 and
    // xT, yT within ±4104, so the 16-bit cuts below lose nothing.
    for (int16_t y = -100; y <= 99; ++y) {
        const auto ys = static_cast<int16_t>((int32_t{y} * s) >> 10);
        const auto yc = static_cast<int16_t>((int32_t{y} * c) >> 10);
        const auto row = static_cast<uint16_t>(yTab[y + 100]);
        for (int16_t x = -160; x <= 159; ++x) {
            // >> on negative values floors: the picture steps evenly across the centre.
            const auto xT = static_cast<int16_t>(((((int32_t{x} * c) >> 10) - ys) * S) >> 10);
            const auto yT = static_cast<int16_t>(((((int32_t{x} * s) >> 10) + yc) * S) >> 10);
            if (xT > -160 && xT < 160 && yT > -100 && yT < 100) {
                const auto from =
                    static_cast<uint16_t>(static_cast<uint16_t>(yTab[yT + 100]) + xT + 160);
                screen[static_cast<uint16_t>(row + x + 160)] = image[from];
            }
        }
    }
}

constexpr int kWidth = kScreenWidth;

// The source offsets of columns [lo, hi) of one row, all inside columns 1..319
// and rows 1..199 (see the row's span, below). cs and ss hold the column
// terms, ys and yc the row's (see rotate_walk); the row table is the standard
// one, 320 × row.
void row_sources(const int32_t* cs, const int32_t* ss, int32_t ys, int32_t yc, int32_t* from,
                 int lo, int hi) {
    for (int i = lo; i < hi; ++i) {
        const int32_t xT = (cs[i] - ys) >> 10, yT = (ss[i] + yc) >> 10;
        from[i] = (yT << 8) + (yT << 6) + xT + (100 * 320 + 160);
    }
}

// The columns of one row whose source lies inside, as [lo, hi). Along a row
// xT and yT never turn back (each is a floor of a product of a monotone
// column term and S > 0), so the columns inside form one interval. The column
// terms are kept in non-decreasing order (negated where c or s is negative),
// and the interval's four ends are counts of terms below a bound; from row to
// row each bound moves one way only (ys and yc grow or shrink with the row), so
// each count is walked on from where the last row left it: at most 320 steps
// a frame for each.
class Bound {
public:
    explicit Bound(const int32_t* keys) : keys_(keys) {}
    // How many keys lie below v.
    int below(int64_t v) {
        while (at_ > 0 && keys_[at_ - 1] >= v) --at_;
        while (at_ < kWidth && keys_[at_] < v) ++at_;
        return at_;
    }

private:
    const int32_t* keys_;
    int at_ = 0;
};

// Columns whose terms lie in [low, high], from the ordered keys: `negated`
// when the keys are the terms negated.
int64_t count_lo(Bound& b, bool negated, int64_t low, int64_t high) {
    return negated ? b.below(-high) : b.below(low);
}
int64_t count_hi(Bound& b, bool negated, int64_t low, int64_t high) {
    return negated ? b.below(-low + 1) : b.below(high + 1);
}

// The same frame on host pointers. Both buffers start at offset 0 and the row
// table holds 320 × row, so every index reaches its byte directly. The
// products split:
//   ((x·c >> 10) − ys) · S = (x·c >> 10) · S − ys · S,
// and the first term depends on the column alone, so it is walked once per
// frame by additions (x·c grows by c from column to column, its floor by 0 or
// ±1, the product by 0 or ±S) and each row subtracts its own constant. With
// every term below 2^23, xT and yT come out as the 16-bit values of the byte
// loop. Only the columns whose source lies inside are visited: a row's source
// offsets are worked out first, from numbers alone, then its pixels read and
// written in the byte loop's order, so a buffer turned onto itself comes out
// the same too. (A 16-lane gather was tried for the reads: on Zen 5 it was no
// faster than the plain loads.)
void rotate_walk(const int8_t* image, int8_t* screen, int32_t c, int32_t s, int32_t S) {
    alignas(64) int32_t cs[kWidth],
        ss[kWidth];  // (x·c >> 10)·S and (x·s >> 10)·S for x = −160 .. 159
    {
        int32_t xc = -160 * c, xs = -160 * s;
        int32_t fc = xc >> 10, fs = xs >> 10;
        int32_t pc = fc * S, ps = fs * S;
        for (int i = 0; i < kWidth; ++i) {
            cs[i] = pc;
            ss[i] = ps;
            xc += c;
            xs += s;
            const int32_t nc = xc >> 10, ns = xs >> 10;
            pc += nc > fc ? S : nc < fc ? -S : 0;
            ps += ns > fs ? S : ns < fs ? -S : 0;
            fc = nc;
            fs = ns;
        }
    }
    const bool c_negated = c < 0, s_negated = s < 0;
    alignas(64) int32_t kx[kWidth], ky[kWidth];
    for (int i = 0; i < kWidth; ++i) {
        kx[i] = c_negated ? -cs[i] : cs[i];
        ky[i] = s_negated ? -ss[i] : ss[i];
    }
    Bound x_lo(kx), x_hi(kx), y_lo(ky), y_hi(ky);
    alignas(64) int32_t from[kWidth];
    int8_t* row = screen;
    for (int32_t y = -100; y <= 99; ++y, row += kWidth) {
        const int32_t ys = static_cast<int16_t>((y * s) >> 10) * S;
        const int32_t yc = static_cast<int16_t>((y * c) >> 10) * S;
        // xT = (cs − ys) >> 10 in −159..159 and yT = (ss + yc) >> 10 in −99..99.
        const int64_t x_low = int64_t{ys} - 159 * 1024, x_high = int64_t{ys} + 160 * 1024 - 1;
        const int64_t y_low = -99 * 1024 - int64_t{yc}, y_high = 100 * 1024 - 1 - int64_t{yc};
        const auto lo = static_cast<int>(std::max(count_lo(x_lo, c_negated, x_low, x_high),
                                                  count_lo(y_lo, s_negated, y_low, y_high)));
        const auto hi = static_cast<int>(std::min(count_hi(x_hi, c_negated, x_low, x_high),
                                                  count_hi(y_hi, s_negated, y_low, y_high)));
        if (lo >= hi) continue;
        row_sources(cs, ss, ys, yc, from, lo, hi);
        for (int i = lo; i < hi; ++i) row[i] = image[from[i]];
    }
}

bool standard_row_table() {
    for (int i = 0; i < 200; ++i) {
        if (static_cast<uint16_t>(yTab[i]) != 320 * i) return false;
    }
    return true;
}

}  // namespace

void RotateFullScreenImage(far_ptr<int8_t> image, far_ptr<int8_t> screen, int16_t angle,
                           int16_t scale) {
    const auto turn = static_cast<uint8_t>(255 - angle);  // low 8 bits: wraps with the angle
    const int32_t c = cosTab[turn];
    const int32_t s = sinTab[turn];
    const int32_t S = scaleTab[std::clamp<int16_t>(scale, 0, kLastScale)];
    if (image.offset() == 0 && screen.offset() == 0 && standard_row_table()) {
        rotate_walk(far_span<const int8_t>(image, 0x10000).data(),
                    far_span<int8_t>(screen, 0x10000).data(), c, s, S);
    } else {
        rotate_bytewise(image, screen, c, s, S);
    }
}

}  // namespace gfx

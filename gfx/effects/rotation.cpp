#include "gfx/effects/rotation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gfx/simd/dispatch.h"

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

constexpr int kWidth = 320;

// The source offset of each pixel of one row, −1 where its source lies outside
// columns 1..319 and rows 1..199. cs and ss hold the column terms, ys and yc
// the row's (see rotate_walk); the row table is the standard one, 320 × row.
WAVE_VECTOR_CLONES
void row_sources(const int32_t* cs, const int32_t* ss, int32_t ys, int32_t yc, int32_t* from) {
#if WAVE_HAVE_VECTOR_EXTENSIONS
    using Lanes = int32_t __attribute__((vector_size(32)));
    constexpr int kLanes = sizeof(Lanes) / sizeof(int32_t);
    for (int i = 0; i < kWidth; i += kLanes) {
        Lanes c, s;
        std::memcpy(&c, cs + i, sizeof c);
        std::memcpy(&s, ss + i, sizeof s);
        const Lanes xT = (c - ys) >> 10;
        const Lanes yT = (s + yc) >> 10;
        const Lanes inside = (xT > -160) & (xT < 160) & (yT > -100) & (yT < 100);
        const Lanes offset = (yT << 8) + (yT << 6) + xT + (100 * 320 + 160);
        const Lanes result = (offset & inside) | ~inside;
        std::memcpy(from + i, &result, sizeof result);
    }
#else
    for (int i = 0; i < kWidth; ++i) {
        const int32_t xT = (cs[i] - ys) >> 10, yT = (ss[i] + yc) >> 10;
        const bool inside = xT > -160 && xT < 160 && yT > -100 && yT < 100;
        from[i] = inside ? (yT + 100) * 320 + xT + 160 : -1;
    }
#endif
}

// The same frame on host pointers. Both buffers start at offset 0 and the row
// table holds 320 × row, so every index reaches its byte directly. The
// products split:
//   ((x·c >> 10) − ys) · S = (x·c >> 10) · S − ys · S,
// and the first term depends on the column alone, so it is walked once per
// frame by additions (x·c grows by c from column to column, its floor by 0 or
// ±1, the product by 0 or ±S) and each row subtracts its own constant. With
// every term below 2^23, xT and yT come out as the 16-bit values of the byte
// loop. A row's source offsets are worked out first, from numbers alone; then
// its pixels are read and written in the byte loop's order, so a buffer turned
// onto itself comes out the same too.
void rotate_walk(const int8_t* image, int8_t* screen, int32_t c, int32_t s, int32_t S) {
    alignas(32) int32_t cs[kWidth],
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
    alignas(32) int32_t from[kWidth];
    int8_t* row = screen;
    for (int32_t y = -100; y <= 99; ++y, row += kWidth) {
        const int32_t ys = static_cast<int16_t>((y * s) >> 10) * S;
        const int32_t yc = static_cast<int16_t>((y * c) >> 10) * S;
        row_sources(cs, ss, ys, yc, from);
        for (int i = 0; i < kWidth; ++i) {
            if (from[i] >= 0) row[i] = image[from[i]];
        }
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

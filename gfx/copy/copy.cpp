#include "gfx/copy/copy.h"

#include <algorithm>
#include <cstring>

#include "gfx/simd/dispatch.h"

#if WAVE_HAVE_AVX2_PATH
#include <immintrin.h>
#endif

namespace gfx {

namespace {

enum class Walk { Plain, Transparent, Mirrored };

// limit is the destination column plus one, row the destination row: the
// writable area is columns 0..318 and rows 1..199.
bool writable(int16_t limit, int16_t row) {
    return limit > 0 && limit < 320 && row > 0 && row < 200;
}

// One row of a transparent copy on host memory: every byte but `key`. Written
// as a choice of two values, so the compiler makes vector code of it.
void keyed_row_bytewise(uint8_t* __restrict to, const uint8_t* __restrict from, uint32_t n,
                        uint8_t key) {
    for (uint32_t k = 0; k < n; ++k) to[k] = from[k] != key ? from[k] : to[k];
}

#if WAVE_HAVE_AVX2_PATH
// 64 bytes a step, stored under a mask: transparent bytes are never written,
// and the row's end is one more mask, so a sprite's row of 11 to 48 bytes is
// one step. (An AVX2 blend of 32 bytes a step, with the rest byte by byte, was
// no faster than the compiler's loop on those rows; bench/README.md.)
__attribute__((target("avx512f,avx512bw"))) void keyed_row_avx512(uint8_t* to, const uint8_t* from,
                                                                  uint32_t n, uint8_t key) {
    const __m512i skip = _mm512_set1_epi8(static_cast<char>(key));
    for (uint32_t k = 0; k < n; k += 64) {
        const __mmask64 inside = n - k >= 64 ? ~__mmask64{0} : (__mmask64{1} << (n - k)) - 1;
        const __m512i s = _mm512_maskz_loadu_epi8(inside, from + k);
        _mm512_mask_storeu_epi8(to + k, _mm512_mask_cmpneq_epi8_mask(inside, s, skip), s);
    }
}
#endif

using KeyedRow = void (*)(uint8_t*, const uint8_t*, uint32_t, uint8_t);

KeyedRow keyed_row() {
#if WAVE_HAVE_AVX2_PATH
    if (simd::chosen() == simd::Width::Avx512) return keyed_row_avx512;
#endif
    return keyed_row_bytewise;
}

// The walk's result by rows on host memory, where that is plainly the same:
// a block of w × h pixels, fewer than 65536 steps, whose counters never wrap.
// Pixel k of block row j is then read at source offset S + 320j + k and
// written at D + 320j + k (both modulo 65536, S and D the walk's starting
// offsets), and drawn where column xdest + k lies in 0..318 and row ydest + j
// in 1..199 (see writable). The drawn part of each buffer must lie in one
// stretch of its segment, and the two must share no byte. Returns false,
// having done nothing, where the walk must run instead.
bool copy_rows(Walk walk, far_ptr<int8_t> destscreen, far_ptr<int8_t> srcscreen, int16_t w,
               int16_t h, int16_t x, int16_t y, int16_t xdest, int16_t ydest, int8_t coltrasp) {
    if (walk == Walk::Mirrored || w <= 0 || h <= 0 || int32_t{w} * h > 0xFFFF) return false;
    if (int32_t{xdest} + w + 1 > 0x7FFF || int32_t{ydest} + h > 0x7FFF) return false;
    const int32_t k0 = std::max(0, -int32_t{xdest}), k1 = std::min<int32_t>(w, 319 - xdest);
    const int32_t j0 = std::max(0, 1 - int32_t{ydest}), j1 = std::min<int32_t>(h, 200 - ydest);
    if (k0 >= k1 || j0 >= j1) return true;  // every pixel falls outside
    const auto ys = static_cast<uint16_t>(y);
    const far_ptr<int8_t> src_start =
        srcscreen + static_cast<uint16_t>((ys << 8) + (ys << 6) + static_cast<uint16_t>(x));
    const far_ptr<int8_t> dst_start =
        destscreen + static_cast<uint16_t>(int32_t{ydest} * 320 + xdest);
    const auto first = static_cast<uint16_t>(320 * j0 + k0);
    const auto extent = static_cast<uint32_t>(320 * (j1 - 1 - j0) + (k1 - k0));
    const far_span<const uint8_t> from(dos::far_cast<const uint8_t>(src_start + first), extent);
    const far_span<uint8_t> to(dos::far_cast<uint8_t>(dst_start + first), extent);
    if (!from.contiguous() || !to.contiguous() || from.overlaps(to)) return false;
    const auto n = static_cast<uint32_t>(k1 - k0);
    const uint8_t* in = from.data();
    uint8_t* out = to.data();
    if (walk == Walk::Plain) {
        for (int32_t j = j0; j < j1; ++j, in += 320, out += 320) std::memcpy(out, in, n);
        return true;
    }
    const KeyedRow row = keyed_row();
    const auto key = static_cast<uint8_t>(coltrasp);
    for (int32_t j = j0; j < j1; ++j, in += 320, out += 320) row(out, in, n, key);
    return true;
}

// The one walk of the three copies: row by row from the top, one increment a
// pixel and one addition a row, every position wrapping in its segment.
//
// The source is read without a test. That can never leave guest memory: a far
// pointer's offset wraps within its segment, and every heap block (like the
// video frame) owns its whole 64 KiB segment, so a stray offset reads another
// byte of the same segment.
void copy_block(Walk walk, far_ptr<int8_t> destscreen, far_ptr<int8_t> srcscreen, int16_t w,
                int16_t h, int16_t x, int16_t y, int16_t xdest, int16_t ydest, int8_t coltrasp) {
    width = static_cast<uint16_t>(w);
    height = static_cast<uint16_t>(h);
    if (copy_rows(walk, destscreen, srcscreen, w, h, x, y, xdest, ydest, coltrasp)) return;
    const bool mirrored = walk == Walk::Mirrored;

    int16_t limitix = xdest;
    int16_t limitiy = ydest;
    // The mirrored walk's column plus one, counting down from xdest + w.
    const auto mirrored_start = static_cast<int16_t>(xdest + width + 2);
    int16_t limitfx = mirrored_start;
    uint16_t pw = 0;

    const auto ys = static_cast<uint16_t>(y);
    far_ptr<int8_t> src =
        srcscreen + static_cast<uint16_t>((ys << 8) + (ys << 6) + static_cast<uint16_t>(x));
    far_ptr<int8_t> dst =
        destscreen + static_cast<uint16_t>(int32_t{ydest} * 320 + xdest + (mirrored ? width : 0));
    const auto src_row_step = static_cast<uint16_t>(320 - width);
    // The mirrored row ends at its left edge: width + 320 brings it back to the
    // right edge of the next row.
    const auto dst_row_step = mirrored ? static_cast<uint16_t>(width + 320) : src_row_step;

    const auto steps = static_cast<uint16_t>(uint32_t{width} * height);
    for (uint16_t offset = 0; offset < steps;) {
        ++offset;
        if (pw == width) {
            pw = 0;
            limitix = xdest;
            limitfx = mirrored_start;
            src += src_row_step;
            dst += dst_row_step;
            limitiy = static_cast<int16_t>(limitiy + 1);
        }
        limitix = static_cast<int16_t>(limitix + 1);
        limitfx = static_cast<int16_t>(limitfx - 1);
        ++pw;

        const int8_t pixel = *src;
        if (writable(mirrored ? limitfx : limitix, limitiy) &&
            (walk == Walk::Plain || pixel != coltrasp)) {
            *dst = pixel;
        }
        ++src;
        if (mirrored) {
            --dst;
        } else {
            ++dst;
        }
    }
}

}  // namespace

void copyimm(far_ptr<int8_t> destscreen, far_ptr<int8_t> srcscreen, int16_t w, int16_t h, int16_t x,
             int16_t y, int16_t xdest, int16_t ydest) {
    copy_block(Walk::Plain, destscreen, srcscreen, w, h, x, y, xdest, ydest, 0);
}

void copyimmtrasp(far_ptr<int8_t> destscreen, far_ptr<int8_t> srcscreen, int16_t w, int16_t h,
                  int16_t x, int16_t y, int16_t xdest, int16_t ydest, int8_t coltrasp) {
    copy_block(Walk::Transparent, destscreen, srcscreen, w, h, x, y, xdest, ydest, coltrasp);
}

void copyimmtraspflip(far_ptr<int8_t> destscreen, far_ptr<int8_t> srcscreen, int16_t w, int16_t h,
                      int16_t x, int16_t y, int16_t xdest, int16_t ydest, int8_t coltrasp) {
    copy_block(Walk::Mirrored, destscreen, srcscreen, w, h, x, y, xdest, ydest, coltrasp);
}

}  // namespace gfx

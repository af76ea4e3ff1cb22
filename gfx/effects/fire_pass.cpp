#include "gfx/effects/fire_pass.h"

#include <cstring>

#include "gfx/simd/dispatch.h"

#if WAVE_HAVE_AVX2_PATH
#include <immintrin.h>
#endif

namespace gfx::detail {

namespace {

constexpr uint8_t kHeatCeiling = 220;

inline uint8_t next_heat(uint8_t* p, uint32_t row, uint8_t max_height, uint8_t cooling,
                         uint8_t heating) {
    const auto sum = static_cast<uint16_t>(p[1] + p[row - 1] + p[row] + p[row + 1]);
    const auto v = static_cast<uint8_t>(sum >> 2);
    if (v < max_height && v != 0) return static_cast<uint8_t>(v - cooling);
    if (v < kHeatCeiling) return static_cast<uint8_t>(v + heating);
    return v;
}

// The vector loops decide with signed byte comparisons, so the unsigned tests
// are moved by 80h: 0 < v < max_height is (v − 1) < (max_height − 1) unsigned,
// and (v − 1) ^ 80h is v + 7Fh; v < 220 is (v ^ 80h) < (220 ^ 80h). With
// max_height 0 no pixel cools, and the bound −128 admits none.
inline int8_t cooling_bound(uint8_t max_height) {
    return static_cast<int8_t>(max_height == 0 ? 0x80 : (max_height - 1) ^ 0x80);
}
constexpr auto kCeilingBound = static_cast<int8_t>(kHeatCeiling ^ 0x80);

}  // namespace

void fire_pass_bytewise(uint8_t* field, uint32_t pixels, uint32_t row, uint8_t max_height,
                        uint8_t cooling, uint8_t heating) {
    for (uint32_t x = 0; x < pixels; ++x)
        field[x] = next_heat(field + x, row, max_height, cooling, heating);
}

// Each block of pixels loads all its neighbours before it stores: they lie at
// x + 1 or beyond, so they are the bytes the byte loop would read there, not
// yet rewritten. The tail goes through the byte loop.

#if WAVE_HAVE_VECTOR_EXTENSIONS
// Portable: the compiler's vector types, the sum in 16-bit lanes.
void fire_pass_portable(uint8_t* field, uint32_t pixels, uint32_t row, uint8_t max_height,
                        uint8_t cooling, uint8_t heating) {
    constexpr uint32_t kLanes = 16;
    using Bytes = uint8_t __attribute__((vector_size(kLanes)));
    using Signed = int8_t __attribute__((vector_size(kLanes)));
    using Words = uint16_t __attribute__((vector_size(2 * kLanes)));
    const Signed cool_bound = Signed{} + cooling_bound(max_height);
    const Signed ceiling_bound = Signed{} + kCeilingBound;
    uint32_t x = 0;
    for (; x + kLanes <= pixels; x += kLanes) {
        uint8_t* p = field + x;
        Bytes n[4];
        std::memcpy(&n[0], p + 1, sizeof(Bytes));
        std::memcpy(&n[1], p + row - 1, sizeof(Bytes));
        std::memcpy(&n[2], p + row, sizeof(Bytes));
        std::memcpy(&n[3], p + row + 1, sizeof(Bytes));
        const Words sum =
            __builtin_convertvector(n[0], Words) + __builtin_convertvector(n[1], Words) +
            __builtin_convertvector(n[2], Words) + __builtin_convertvector(n[3], Words);
        const Bytes v = __builtin_convertvector(sum >> 2, Bytes);
        const auto cools = reinterpret_cast<Bytes>(reinterpret_cast<Signed>(v + 0x7F) < cool_bound);
        const auto below =
            reinterpret_cast<Bytes>(reinterpret_cast<Signed>(v ^ 0x80) < ceiling_bound);
        const Bytes out = v - (cools & cooling) + (below & ~cools & heating);
        std::memcpy(p, &out, sizeof out);
    }
    fire_pass_bytewise(field + x, pixels - x, row, max_height, cooling, heating);
}
#else
void fire_pass_portable(uint8_t* field, uint32_t pixels, uint32_t row, uint8_t max_height,
                        uint8_t cooling, uint8_t heating) {
    fire_pass_bytewise(field, pixels, row, max_height, cooling, heating);
}
#endif

namespace {

#if WAVE_HAVE_AVX2_PATH
// The wide loops take the four-neighbour average in bytes. With the
// rounding-up byte averages x = ⌈(a + b) / 2⌉ and y = ⌈(c + d) / 2⌉, the sum
// a + b + c + d is 2(x + y) − e, e = ((a ^ b) & 1) + ((c ^ d) & 1), so
// ⌊sum / 4⌋ is ⌈(x + y) / 2⌉ minus 1 when x + y is odd or e is not 0: minus
// the low bit of (a ^ b) | (c ^ d) | (x ^ y).

// AVX2: 32 bytes at a time; the unsigned tests as signed ones (see cooling_bound),
// the change to each heat (−cooling, +heating or 0) picked by one blend. With
// steps of 1 (the settings' defaults) the cooling mask is itself the −1, and
// 220 − v, saturated and then at most 1, is the heating: one operation fewer
// a step and no blend.
#define WAVE_AVX2 __attribute__((target("avx2")))

template <bool kUnitSteps>
WAVE_AVX2 void fire_pass_avx2_steps(uint8_t* field, uint32_t pixels, uint32_t row,
                                    uint8_t max_height, uint8_t cooling, uint8_t heating) {
    const __m256i one = _mm256_set1_epi8(1);
    const __m256i cooled = _mm256_set1_epi8(static_cast<char>(-cooling));
    const __m256i heat = _mm256_set1_epi8(static_cast<char>(heating));
    const __m256i cool_bound = _mm256_set1_epi8(cooling_bound(max_height));
    const __m256i ceiling_bound = _mm256_set1_epi8(kCeilingBound);
    const __m256i ceiling = _mm256_set1_epi8(static_cast<char>(kHeatCeiling));
    const __m256i shift = _mm256_set1_epi8(0x7F);
    const __m256i flip = _mm256_set1_epi8(static_cast<char>(0x80));
    uint32_t x = 0;
    for (; x + 32 <= pixels; x += 32) {
        uint8_t* p = field + x;
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + row - 1));
        __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + row));
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + row + 1));
        // Each neighbour in a register once: left alone, the compiler folds the
        // loads into the two instructions that use each and so loads it twice,
        // and the loads (a third of them across cache lines) become the bound.
        __asm__("" : "+x"(a), "+x"(b), "+x"(c), "+x"(d));
        const __m256i up1 = _mm256_avg_epu8(a, b), up2 = _mm256_avg_epu8(c, d);
        const __m256i odd =
            _mm256_or_si256(_mm256_or_si256(_mm256_xor_si256(a, b), _mm256_xor_si256(c, d)),
                            _mm256_xor_si256(up1, up2));
        const __m256i v = _mm256_sub_epi8(_mm256_avg_epu8(up1, up2), _mm256_and_si256(odd, one));
        const __m256i cools = _mm256_cmpgt_epi8(cool_bound, _mm256_add_epi8(v, shift));
        __m256i change;
        if constexpr (kUnitSteps) {
            change = _mm256_or_si256(cools, _mm256_min_epu8(_mm256_subs_epu8(ceiling, v), one));
        } else {
            const __m256i below = _mm256_cmpgt_epi8(ceiling_bound, _mm256_xor_si256(v, flip));
            change = _mm256_blendv_epi8(_mm256_and_si256(below, heat), cooled, cools);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_add_epi8(v, change));
    }
    fire_pass_bytewise(field + x, pixels - x, row, max_height, cooling, heating);
}

void fire_pass_avx2_loop(uint8_t* field, uint32_t pixels, uint32_t row, uint8_t max_height,
                         uint8_t cooling, uint8_t heating) {
    if (cooling == 1 && heating == 1) {
        fire_pass_avx2_steps<true>(field, pixels, row, max_height, cooling, heating);
    } else {
        fire_pass_avx2_steps<false>(field, pixels, row, max_height, cooling, heating);
    }
}

#define WAVE_AVX512_BW __attribute__((target("avx512f,avx512bw")))

// AVX-512: 64 bytes at a time, the low bit's three terms in two ternary logic
// steps, the choices as unsigned byte comparisons into masks.
struct Heat512 {
    __m512i one, cool, heat, max, ceiling;
    WAVE_AVX512_BW Heat512(uint8_t max_height, uint8_t cooling, uint8_t heating)
        : one(_mm512_set1_epi8(1)),
          cool(_mm512_set1_epi8(static_cast<char>(cooling))),
          heat(_mm512_set1_epi8(static_cast<char>(heating))),
          max(_mm512_set1_epi8(static_cast<char>(max_height))),
          ceiling(_mm512_set1_epi8(static_cast<char>(kHeatCeiling))) {}
    // The new heats from the four neighbours' bytes.
    WAVE_AVX512_BW __m512i operator()(__m512i a, __m512i b, __m512i c, __m512i d) const {
        constexpr int kOrXor = 0xF6;  // ternary logic: A | (B ^ C)
        const __m512i up1 = _mm512_avg_epu8(a, b), up2 = _mm512_avg_epu8(c, d);
        const __m512i odd_pairs = _mm512_ternarylogic_epi32(_mm512_xor_si512(a, b), c, d, kOrXor);
        const __m512i odd = _mm512_ternarylogic_epi32(odd_pairs, up1, up2, kOrXor);
        const __m512i v = _mm512_sub_epi8(_mm512_avg_epu8(up1, up2), _mm512_and_si512(odd, one));
        const __mmask64 cools = _mm512_mask_cmplt_epu8_mask(_mm512_test_epi8_mask(v, v), v, max);
        const __mmask64 heats = _mm512_cmplt_epu8_mask(v, ceiling) & ~cools;
        const __m512i cooled = _mm512_mask_sub_epi8(v, cools, v, cool);
        return _mm512_mask_add_epi8(cooled, heats, cooled, heat);
    }
};

WAVE_AVX512_BW void fire_pass_avx512_loop(uint8_t* field, uint32_t pixels, uint32_t row,
                                          uint8_t max_height, uint8_t cooling, uint8_t heating) {
    const Heat512 next(max_height, cooling, heating);
    uint32_t x = 0;
    if (row >= 64 && pixels >= 128) {
        // The row below in whole vectors, each loaded once: its neighbours one
        // byte left and right are shifted out of it and the vectors beside it
        // (a dword align across lanes, in its masked form since the plain one
        // reads an undefined register in this compiler's headers, then a byte
        // align within lanes) instead of two more unaligned loads a step. The
        // vector before field + row starts at field + row − 64 ≥ field; the
        // one after ends at field + x + row + 128 ≤ field + pixels + row while
        // x + 128 ≤ pixels, and the plain steps below take the rest. Every
        // byte loaded lies past the bytes stored so far.
        __m512i below_before = _mm512_loadu_si512(field + row - 64);
        __m512i below = _mm512_loadu_si512(field + row);
        for (; x + 128 <= pixels; x += 64) {
            uint8_t* p = field + x;
            const __m512i below_after = _mm512_loadu_si512(p + row + 64);
            const __m512i a = _mm512_loadu_si512(p + 1);
            const __m512i b = _mm512_alignr_epi8(
                below, _mm512_maskz_alignr_epi32(0xFFFF, below, below_before, 12), 15);
            const __m512i d = _mm512_alignr_epi8(
                _mm512_maskz_alignr_epi32(0xFFFF, below_after, below, 4), below, 1);
            _mm512_storeu_si512(p, next(a, b, below, d));
            below_before = below;
            below = below_after;
        }
    }
    for (; x + 64 <= pixels; x += 64) {
        uint8_t* p = field + x;
        _mm512_storeu_si512(p, next(_mm512_loadu_si512(p + 1), _mm512_loadu_si512(p + row - 1),
                                    _mm512_loadu_si512(p + row), _mm512_loadu_si512(p + row + 1)));
    }
    fire_pass_bytewise(field + x, pixels - x, row, max_height, cooling, heating);
}
#endif

}  // namespace

#if WAVE_HAVE_AVX2_PATH
void fire_pass_avx2(uint8_t* field, uint32_t pixels, uint32_t row, uint8_t max_height,
                    uint8_t cooling, uint8_t heating) {
    fire_pass_avx2_loop(field, pixels, row, max_height, cooling, heating);
}
void fire_pass_avx512(uint8_t* field, uint32_t pixels, uint32_t row, uint8_t max_height,
                      uint8_t cooling, uint8_t heating) {
    fire_pass_avx512_loop(field, pixels, row, max_height, cooling, heating);
}
#endif

void fire_pass(uint8_t* field, uint32_t pixels, uint32_t row, uint8_t max_height, uint8_t cooling,
               uint8_t heating) {
#if WAVE_HAVE_AVX2_PATH
    switch (simd::chosen()) {
        case simd::Width::Avx512:
            fire_pass_avx512_loop(field, pixels, row, max_height, cooling, heating);
            return;
        case simd::Width::Avx2:
            fire_pass_avx2_loop(field, pixels, row, max_height, cooling, heating);
            return;
        case simd::Width::Portable: break;
    }
#endif
    fire_pass_portable(field, pixels, row, max_height, cooling, heating);
}

}  // namespace gfx::detail

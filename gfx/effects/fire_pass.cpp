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
// AVX2: the four-neighbour average in bytes. With h = ⌊(a + b) / 2⌋ and
// l = (a ^ b) & 1 for each pair, ⌊(a + b + c + d) / 4⌋ is ⌊(h1 + h2) / 2⌋, plus
// 1 when both l are 1 and h1 + h2 is odd; the rounding-up byte average gives
// ⌊(x + y) / 2⌋ + ((x ^ y) & 1).
__attribute__((target("avx2"))) void fire_pass_avx2(uint8_t* field, uint32_t pixels, uint32_t row,
                                                    uint8_t max_height, uint8_t cooling,
                                                    uint8_t heating) {
    const __m256i one = _mm256_set1_epi8(1);
    const __m256i cool = _mm256_set1_epi8(static_cast<char>(cooling));
    const __m256i heat = _mm256_set1_epi8(static_cast<char>(heating));
    const __m256i cool_bound = _mm256_set1_epi8(cooling_bound(max_height));
    const __m256i ceiling_bound = _mm256_set1_epi8(kCeilingBound);
    const __m256i shift = _mm256_set1_epi8(0x7F);
    const __m256i flip = _mm256_set1_epi8(static_cast<char>(0x80));
    uint32_t x = 0;
    for (; x + 32 <= pixels; x += 32) {
        uint8_t* p = field + x;
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + row - 1));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + row));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + row + 1));
        const __m256i ab = _mm256_xor_si256(a, b), cd = _mm256_xor_si256(c, d);
        const __m256i h1 = _mm256_sub_epi8(_mm256_avg_epu8(a, b), _mm256_and_si256(ab, one));
        const __m256i h2 = _mm256_sub_epi8(_mm256_avg_epu8(c, d), _mm256_and_si256(cd, one));
        const __m256i odd = _mm256_andnot_si256(_mm256_and_si256(ab, cd), _mm256_xor_si256(h1, h2));
        const __m256i v = _mm256_sub_epi8(_mm256_avg_epu8(h1, h2), _mm256_and_si256(odd, one));
        const __m256i cools = _mm256_cmpgt_epi8(cool_bound, _mm256_add_epi8(v, shift));
        const __m256i below = _mm256_cmpgt_epi8(ceiling_bound, _mm256_xor_si256(v, flip));
        const __m256i out =
            _mm256_add_epi8(_mm256_sub_epi8(v, _mm256_and_si256(cools, cool)),
                            _mm256_and_si256(_mm256_andnot_si256(cools, below), heat));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), out);
    }
    fire_pass_bytewise(field + x, pixels - x, row, max_height, cooling, heating);
}
#endif

}  // namespace

void fire_pass(uint8_t* field, uint32_t pixels, uint32_t row, uint8_t max_height, uint8_t cooling,
               uint8_t heating) {
#if WAVE_HAVE_AVX2_PATH
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        fire_pass_avx2(field, pixels, row, max_height, cooling, heating);
        return;
    }
#endif
    fire_pass_portable(field, pixels, row, max_height, cooling, heating);
}

}  // namespace gfx::detail

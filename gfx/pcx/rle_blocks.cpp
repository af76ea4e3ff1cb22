#include "gfx/pcx/rle_blocks.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "gfx/simd/dispatch.h"

#if WAVE_HAVE_AVX2_PATH
#include <immintrin.h>
#endif

namespace gfx::detail {

#if WAVE_HAVE_AVX2_PATH

namespace {

constexpr uint32_t kScreenBytes = 64000;
// A step reads its 64 bytes, the byte after each (for two-pixel runs) and the
// colour of a run whose count byte is its last, and 8 bytes from its last
// token on: 72 bytes.
constexpr uint32_t kStepBytes = 72;
// From this many runs of three pixels or more in 64 bytes on, token by token is quicker.
constexpr int kManyRuns = 16;
// A step places at most 32 runs of 63 pixels and stores up to 64 bytes past
// its last pixel: the scratch buffer has room for a step begun at 63999.
constexpr uint32_t kScratchBytes = kScreenBytes + 32 * 63 + 64;

// The pixels are decoded here first, so that stores may run ahead of them,
// then copied to the screen buffer.
thread_local uint8_t scratch[kScratchBytes];

// For each mask of an 8-byte group, the shuffle that packs the group's
// selected bytes to its front (the rest pick byte 0 and are overwritten later).
constexpr std::array<uint64_t, 256> kPack = [] {
    std::array<uint64_t, 256> table{};
    for (uint32_t mask = 0; mask < 256; ++mask) {
        uint32_t k = 0;
        for (uint64_t bit = 0; bit < 8; ++bit) {
            if ((mask >> bit) & 1) table[mask] |= bit << (8 * k++);
        }
    }
    return table;
}();

#define WAVE_AVX2 __attribute__((target("avx2,bmi,bmi2,popcnt")))

// The bytes of the 64 at `lo` and `hi` (biased by 80h) that are `v` or more.
WAVE_AVX2 inline uint64_t at_least(__m256i lo, __m256i hi, int v) {
    const __m256i below = _mm256_set1_epi8(static_cast<char>((v - 1) ^ 0x80));
    const auto l = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(lo, below)));
    const auto h = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(hi, below)));
    return l | uint64_t{h} << 32;
}

// FFh in byte k where bit k of `mask` is set.
WAVE_AVX2 inline __m256i spread_bits(uint32_t mask) {
    const __m256i bytes =
        _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(mask)),
                            _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2,
                                             2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3));
    const __m256i bit = _mm256_set1_epi64x(static_cast<int64_t>(0x8040201008040201u));
    return _mm256_cmpeq_epi8(_mm256_and_si256(bytes, bit), bit);
}

// The selected bytes of `group`, packed, at `to`; returns how many.
WAVE_AVX2 inline uint32_t pack(uint8_t* to, __m128i group, uint32_t mask) {
    const __m128i shuffle = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kPack[mask]));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_shuffle_epi8(group, shuffle));
    return static_cast<uint32_t>(__builtin_popcount(mask));
}

WAVE_AVX2 inline void copy64(uint8_t* to, const uint8_t* from) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), a);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 32), b);
}

WAVE_AVX2 inline void fill64(uint8_t* to, uint8_t colour) {
    const __m256i c = _mm256_set1_epi8(static_cast<char>(colour));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), c);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 32), c);
}

// One step: the tokens of p[0 .. 64), p[0] a token's first byte. A byte is a
// count byte when it is 192 or more and not the colour of the count byte
// before it; in a stretch of such bytes that starts on a token every other one
// is a count byte, so the colour bytes are those an odd number of places into
// the stretch, and the byte after a stretch of odd length (the carry trick for
// escaped characters). A literal, a one-pixel run and a two-pixel run give as
// many pixels as they have bytes, or fewer: a literal itself, a one-pixel run
// its colour byte, a two-pixel run both its bytes once the count byte is
// replaced by the colour; an empty run gives none. Each 8-byte group's pixels
// are packed with one shuffle; a longer run splits its group there and fills
// 64 bytes of its colour. A count byte last of the 64 is left to the next
// step. Places the pixels at to[o ..), returns the body bytes taken.
WAVE_AVX2 inline uint32_t step(const uint8_t* p, uint8_t* to, uint32_t& o) {
    const __m256i bias = _mm256_set1_epi8(static_cast<char>(0x80));
    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    const __m256i lo_biased = _mm256_xor_si256(lo, bias);
    const __m256i hi_biased = _mm256_xor_si256(hi, bias);
    const uint64_t high = at_least(lo_biased, hi_biased, 192);
    constexpr uint64_t kEven = 0x5555555555555555u;
    const uint64_t follows = high << 1;
    const uint64_t odd_starts = high & ~kEven & ~follows;
    const uint64_t even_sequences = odd_starts + high;
    const uint64_t colours = (kEven ^ (even_sequences << 1)) & follows;
    const uint64_t last = uint64_t{1} << 63;
    const uint64_t taken = (high & ~colours & last) != 0 ? ~last : ~uint64_t{0};
    const uint64_t counts = high & ~colours & taken;
    const uint64_t long_runs = counts & at_least(lo_biased, hi_biased, 195);
    const uint64_t two = counts & at_least(lo_biased, hi_biased, 194) & ~long_runs;
    const uint64_t short_runs = counts & at_least(lo_biased, hi_biased, 193) & ~long_runs;
    const uint64_t pixels = ((~high & ~colours) | (short_runs << 1) | two) & taken;
    const uint32_t end = (taken & last) != 0 ? 64 : 63;
    if (_mm_popcnt_u64(long_runs) >= kManyRuns) {
        // Mostly long runs: token by token, literals eight at a time.
        uint32_t j = 0;
        while (j < end) {
            if ((counts >> j) & 1) {
                fill64(to + o, p[j + 1]);
                o += p[j] - 192u;
                j += 2;
            } else {
                const auto literals = std::min<uint32_t>(
                    {static_cast<uint32_t>(_tzcnt_u64(counts >> j)), 8u, end - j});
                _mm_storel_epi64(reinterpret_cast<__m128i*>(to + o),
                                 _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + j)));
                o += literals;
                j += literals;
            }
        }
        return end;
    }

    alignas(32) uint8_t values[64];
    const __m256i next_lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
    const __m256i next_hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 33));
    _mm256_store_si256(reinterpret_cast<__m256i*>(values),
                       _mm256_blendv_epi8(lo, next_lo, spread_bits(static_cast<uint32_t>(two))));
    _mm256_store_si256(
        reinterpret_cast<__m256i*>(values + 32),
        _mm256_blendv_epi8(hi, next_hi, spread_bits(static_cast<uint32_t>(two >> 32))));

    // The pixels packed, a long run's colour byte standing for its run.
    const uint64_t kept = pixels | long_runs << 1;
    alignas(32) uint8_t packed[128];
    uint32_t t = 0;
#pragma GCC unroll 8
    for (uint32_t g = 0; g < 64; g += 8) {
        const __m128i group = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(values + g));
        t += pack(packed + t, group, static_cast<uint32_t>(kept >> g) & 0xFF);
    }
    // Then to the screen in pieces, each long run filled in between.
    uint32_t from = 0;
    for (uint64_t runs = long_runs; runs != 0; runs &= runs - 1) {
        const auto k = static_cast<uint32_t>(_tzcnt_u64(runs));
        const auto at = static_cast<uint32_t>(_mm_popcnt_u64(_bzhi_u64(kept, k)));
        copy64(to + o, packed + from);
        o += at - from;
        fill64(to + o, p[k + 1]);
        o += p[k] - 192u;
        from = at + 1;
    }
    copy64(to + o, packed + from);
    o += t - from;
    return end;
}

WAVE_AVX2 uint32_t decode_blocks_avx2(uint8_t* screen, const uint8_t* bytes, uint32_t i, uint32_t n,
                                      uint32_t& out) {
    const uint32_t from = out;
    uint32_t o = out;
    while (n - i >= kStepBytes && o < kScreenBytes) i += step(bytes + i, scratch, o);
    if (o > from) std::memcpy(screen + from, scratch + from, std::min(o, kScreenBytes) - from);
    out = o;
    return i;
}

}  // namespace

bool blocks_available() {
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                             __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
    return avx2 && simd::chosen() >= simd::Width::Avx2;
}

uint32_t decode_blocks(uint8_t* screen, const uint8_t* bytes, uint32_t i, uint32_t n,
                       uint32_t& out) {
    if (i > n) return i;
    return decode_blocks_avx2(screen, bytes, i, n, out);
}

#else

bool blocks_available() {
    return false;
}

uint32_t decode_blocks(uint8_t*, const uint8_t*, uint32_t i, uint32_t, uint32_t&) {
    return i;
}

#endif

}  // namespace gfx::detail

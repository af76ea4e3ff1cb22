#include "gfx/pcx/rle_blocks.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "gfx/simd/dispatch.h"
#include "gfx/types.h"

#if WAVE_HAVE_AVX2_PATH
#include <immintrin.h>
#endif

namespace gfx::detail {

#if WAVE_HAVE_AVX2_PATH

namespace {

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

// The tokens of one step, p[0 .. 64) with p[0] a token's first byte, from the
// bytes that are 192 or more, 193 or more, 194 or more, 195 or more. A byte is
// a count byte when it is 192 or more and not the colour of the count byte
// before it; in a stretch of such bytes that starts on a token every other one
// is a count byte, so the colour bytes are those an odd number of places into
// the stretch, and the byte after a stretch of odd length (the carry trick for
// escaped characters). A count byte last of the 64, whose colour lies past
// them, is left to the next step.
struct Tokens {
    uint64_t counts;     // count bytes
    uint64_t long_runs;  // count bytes of runs of three pixels or more
    uint64_t two;        // count bytes of two-pixel runs
    // The bytes that are pixels, once a two-pixel run's count byte is
    // replaced by its colour: literals, the colour bytes of one- and
    // two-pixel runs, the count bytes of two-pixel runs. An empty run gives none.
    uint64_t pixels;
    uint32_t end;  // the body bytes the step takes, 63 or 64
};

inline Tokens classify(uint64_t high, uint64_t one_or_more, uint64_t two_or_more,
                       uint64_t three_or_more) {
    constexpr uint64_t kEven = 0x5555555555555555u;
    constexpr uint64_t kLast = uint64_t{1} << 63;
    const uint64_t follows = high << 1;
    const uint64_t odd_starts = high & ~kEven & ~follows;
    const uint64_t even_sequences = odd_starts + high;
    const uint64_t colours = (kEven ^ (even_sequences << 1)) & follows;
    const uint64_t all_counts = high & ~colours;
    const uint64_t taken = (all_counts & kLast) != 0 ? ~kLast : ~uint64_t{0};
    Tokens t{};
    t.counts = all_counts & taken;
    t.long_runs = t.counts & three_or_more;
    t.two = t.counts & two_or_more & ~t.long_runs;
    const uint64_t short_runs = t.counts & one_or_more & ~t.long_runs;
    t.pixels = ((~high & ~colours) | (short_runs << 1) | t.two) & taken;
    t.end = (taken & kLast) != 0 ? 64 : 63;
    return t;
}

// Where most tokens are long runs: token by token, literals eight at a time.
WAVE_AVX2 inline uint32_t token_by_token(const uint8_t* p, const Tokens& t, uint8_t* to,
                                         uint32_t& o) {
    uint32_t j = 0;
    while (j < t.end) {
        if ((t.counts >> j) & 1) {
            fill64(to + o, p[j + 1]);
            o += p[j] - 192u;
            j += 2;
        } else {
            const auto literals = std::min<uint32_t>(
                {static_cast<uint32_t>(_tzcnt_u64(t.counts >> j)), 8u, t.end - j});
            _mm_storel_epi64(reinterpret_cast<__m128i*>(to + o),
                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + j)));
            o += literals;
            j += literals;
        }
    }
    return t.end;
}

// The `total` pixels packed in `packed`, a long run's colour byte standing for
// its run (`kept` says which body bytes they came from), to the screen in
// pieces with each long run filled in between.
WAVE_AVX2 inline void place_with_runs(const uint8_t* p, const Tokens& t, uint64_t kept,
                                      const uint8_t* packed, uint32_t total, uint8_t* to,
                                      uint32_t& o) {
    uint32_t from = 0;
    for (uint64_t runs = t.long_runs; runs != 0; runs &= runs - 1) {
        const auto k = static_cast<uint32_t>(_tzcnt_u64(runs));
        const auto at = static_cast<uint32_t>(_mm_popcnt_u64(_bzhi_u64(kept, k)));
        copy64(to + o, packed + from);
        o += at - from;
        fill64(to + o, p[k + 1]);
        o += p[k] - 192u;
        from = at + 1;
    }
    copy64(to + o, packed + from);
    o += total - from;
}

// One step with AVX2: each 8-byte group's pixels packed with one shuffle.
// Places the pixels at to[o ..), returns the body bytes taken.
WAVE_AVX2 inline uint32_t step_avx2(const uint8_t* p, uint8_t* to, uint32_t& o) {
    const __m256i bias = _mm256_set1_epi8(static_cast<char>(0x80));
    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    const __m256i lo_biased = _mm256_xor_si256(lo, bias);
    const __m256i hi_biased = _mm256_xor_si256(hi, bias);
    const Tokens t =
        classify(at_least(lo_biased, hi_biased, 192), at_least(lo_biased, hi_biased, 193),
                 at_least(lo_biased, hi_biased, 194), at_least(lo_biased, hi_biased, 195));
    if (_mm_popcnt_u64(t.long_runs) >= kManyRuns) return token_by_token(p, t, to, o);

    alignas(32) uint8_t values[64];
    const __m256i next_lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
    const __m256i next_hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 33));
    _mm256_store_si256(reinterpret_cast<__m256i*>(values),
                       _mm256_blendv_epi8(lo, next_lo, spread_bits(static_cast<uint32_t>(t.two))));
    _mm256_store_si256(
        reinterpret_cast<__m256i*>(values + 32),
        _mm256_blendv_epi8(hi, next_hi, spread_bits(static_cast<uint32_t>(t.two >> 32))));

    const uint64_t kept = t.pixels | t.long_runs << 1;
    alignas(32) uint8_t packed[128];
    // Without long runs the groups go straight to the screen.
    uint8_t* const dest = t.long_runs == 0 ? to + o : packed;
    uint32_t total = 0;
#pragma GCC unroll 8
    for (uint32_t g = 0; g < 64; g += 8) {
        const __m128i group = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(values + g));
        total += pack(dest + total, group, static_cast<uint32_t>(kept >> g) & 0xFF);
    }
    if (t.long_runs == 0) {
        o += total;
    } else {
        place_with_runs(p, t, kept, packed, total, to, o);
    }
    return t.end;
}

WAVE_AVX2 uint32_t decode_blocks_avx2(uint8_t* screen, const uint8_t* bytes, uint32_t i, uint32_t n,
                                      uint32_t& out) {
    const uint32_t from = out;
    uint32_t o = out;
    while (n - i >= kStepBytes && o < kScreenBytes) i += step_avx2(bytes + i, scratch, o);
    if (o > from) std::memcpy(screen + from, scratch + from, std::min(o, kScreenBytes) - from);
    out = o;
    return i;
}

#define WAVE_VBMI2 __attribute__((target("avx512f,avx512bw,avx512vbmi2,avx2,bmi,bmi2,popcnt")))

// The bytes of `block` that are `v` or more.
WAVE_VBMI2 inline uint64_t at_least(__m512i block, int v) {
    return _mm512_cmpge_epu8_mask(block, _mm512_set1_epi8(static_cast<char>(v)));
}

// One step with AVX-512 byte compression (VBMI2): all the pixels packed with one instruction.
WAVE_VBMI2 inline uint32_t step_vbmi2(const uint8_t* p, uint8_t* to, uint32_t& o) {
    const __m512i block = _mm512_loadu_si512(p);
    const Tokens t = classify(at_least(block, 192), at_least(block, 193), at_least(block, 194),
                              at_least(block, 195));
    if (_mm_popcnt_u64(t.long_runs) >= kManyRuns) return token_by_token(p, t, to, o);
    const __m512i values = _mm512_mask_blend_epi8(t.two, block, _mm512_loadu_si512(p + 1));
    const uint64_t kept = t.pixels | t.long_runs << 1;
    // Packed in a register and stored whole (a compressing store to memory is
    // slow on some processors).
    const __m512i packed_pixels = _mm512_maskz_compress_epi8(kept, values);
    const auto total = static_cast<uint32_t>(_mm_popcnt_u64(kept));
    if (t.long_runs == 0) {
        _mm512_storeu_si512(to + o, packed_pixels);
        o += total;
        return t.end;
    }
    alignas(64) uint8_t packed[128];
    _mm512_store_si512(packed, packed_pixels);
    place_with_runs(p, t, kept, packed, total, to, o);
    return t.end;
}

WAVE_VBMI2 uint32_t decode_blocks_vbmi2(uint8_t* screen, const uint8_t* bytes, uint32_t i,
                                        uint32_t n, uint32_t& out) {
    const uint32_t from = out;
    uint32_t o = out;
    while (n - i >= kStepBytes && o < kScreenBytes) i += step_vbmi2(bytes + i, scratch, o);
    if (o > from) std::memcpy(screen + from, scratch + from, std::min(o, kScreenBytes) - from);
    out = o;
    return i;
}

}  // namespace

uint32_t decode_blocks(uint8_t* screen, const uint8_t* bytes, uint32_t i, uint32_t n,
                       uint32_t& out) {
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                             __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
    static const bool vbmi2 =
        avx2 && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi2");
    const simd::Width width = simd::chosen();
    if (i > n || !avx2 || width < simd::Width::Avx2) return i;
    if (vbmi2 && width == simd::Width::Avx512) return decode_blocks_vbmi2(screen, bytes, i, n, out);
    return decode_blocks_avx2(screen, bytes, i, n, out);
}

#else

uint32_t decode_blocks(uint8_t*, const uint8_t*, uint32_t i, uint32_t, uint32_t&) {
    return i;
}

#endif

}  // namespace gfx::detail

#include "host/sdl2/frame_conversion.h"

#include <bit>
#include <cstring>
#include <memory>

#include "pc/dac.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define WAVE_CONVERSION_VECTORS 1
#include <immintrin.h>
#else
#define WAVE_CONVERSION_VECTORS 0
#endif

namespace pc {

ArgbTable argb_table(const std::array<DacColor, 256>& dac, uint8_t pixel_mask) {
    ArgbTable table;
    for (int i = 0; i < 256; ++i) {
        const DacColor c = dac[static_cast<uint8_t>(i & pixel_mask)];
        table[i] = 0xFF000000u | uint32_t{expand_6_to_8(c.r)} << 16 |
                   uint32_t{expand_6_to_8(c.g)} << 8 | uint32_t{expand_6_to_8(c.b)};
    }
    return table;
}

namespace {

void convert_lookup(const uint8_t* src, uint8_t* out, size_t pitch, const ArgbTable& table) {
    for (int y = 0; y < kScreenHeight; ++y, src += kScreenWidth, out += pitch) {
        // Rows at any address: stores through memcpy, not a cast pointer.
        for (int x = 0; x < kScreenWidth; ++x) std::memcpy(out + x * 4, &table[src[x]], 4);
    }
}

// Two pixels at a time: the 8 output bytes of every pair of indexes, 512 KiB.
// Building it costs about what its lookups save over 40 to 60 frames, so it is
// built only once a palette has stayed 40 frames: a fade, whose palette
// changes every frame or every few, never pays for it, and a palette that
// stays pays once. Whatever a palette's life, the frames under it cost at most
// about twice what the better choice made in hindsight would have.
class PairTable {
public:
    // The table for these registers, or null while they have not stayed long enough.
    const uint64_t* lookup(const std::array<DacColor, 256>& dac, uint8_t pixel_mask) {
        const bool same =
            seen_ && mask_ == pixel_mask && std::memcmp(dac_.data(), dac.data(), sizeof dac_) == 0;
        if (!same) {
            dac_ = dac;
            mask_ = pixel_mask;
            seen_ = true;
            built_ = false;
            frames_ = 0;
        }
        if (built_) return pairs_.get();
        if (++frames_ < kFramesBeforePairTable) return nullptr;
        build(argb_table(dac, pixel_mask));
        return pairs_.get();
    }

private:
    void build(const ArgbTable& single) {
        if (!pairs_) pairs_.reset(new uint64_t[0x10000]);
        for (uint32_t first = 0; first < 256; ++first) {
            for (uint32_t second = 0; second < 256; ++second) {
                // The pair's two index bytes as one 16-bit load reads them, the
                // two 32-bit pixels as one 64-bit store writes them.
                const uint32_t key = std::endian::native == std::endian::little
                                         ? first | second << 8
                                         : first << 8 | second;
                pairs_[key] = std::endian::native == std::endian::little
                                  ? uint64_t{single[first]} | uint64_t{single[second]} << 32
                                  : uint64_t{single[first]} << 32 | uint64_t{single[second]};
            }
        }
        built_ = true;
    }

    std::array<DacColor, 256> dac_{};
    uint8_t mask_ = 0;
    bool seen_ = false;
    bool built_ = false;
    int frames_ = 0;
    std::unique_ptr<uint64_t[]> pairs_;
};

// Eight indexes per load, four pair lookups, four 8-byte stores.
void convert_pairs(const uint8_t* src, uint8_t* out, size_t pitch, const uint64_t* pairs) {
    for (int y = 0; y < kScreenHeight; ++y, src += kScreenWidth, out += pitch) {
        for (int x = 0; x < kScreenWidth; x += 8) {
            uint64_t keys;
            std::memcpy(&keys, src + x, sizeof keys);
            for (int k = 0; k < 4; ++k) {
                const int shift = std::endian::native == std::endian::little ? 16 * k : 48 - 16 * k;
                std::memcpy(out + x * 4 + 8 * k, &pairs[(keys >> shift) & 0xFFFF], 8);
            }
        }
    }
}

#if WAVE_CONVERSION_VECTORS

#define WAVE_AVX2 __attribute__((target("avx2")))

// The AVX2 steps put eight pixels together for one 32-byte store instead of
// eight or four narrow ones. Each looked-up value is loaded broadcast (a plain
// load, no shuffle) and they are merged with dword blends, which every vector
// unit runs; inserts would queue on the shuffle units.

WAVE_AVX2 inline __m256i broadcast_pixel(const ArgbTable& table, uint8_t index) {
    return _mm256_set1_epi32(static_cast<int>(table[index]));
}

// Eight indexes a step through the single table.
WAVE_AVX2 void convert_lookup_avx2(const uint8_t* src, uint8_t* out, size_t pitch,
                                   const ArgbTable& table) {
    for (int y = 0; y < kScreenHeight; ++y, src += kScreenWidth, out += pitch) {
        for (int x = 0; x < kScreenWidth; x += 8) {
            const uint8_t* s = src + x;
            const __m256i p01 = _mm256_blend_epi32(broadcast_pixel(table, s[0]),
                                                   broadcast_pixel(table, s[1]), 0x02);
            const __m256i p23 = _mm256_blend_epi32(broadcast_pixel(table, s[2]),
                                                   broadcast_pixel(table, s[3]), 0x08);
            const __m256i p45 = _mm256_blend_epi32(broadcast_pixel(table, s[4]),
                                                   broadcast_pixel(table, s[5]), 0x20);
            const __m256i p67 = _mm256_blend_epi32(broadcast_pixel(table, s[6]),
                                                   broadcast_pixel(table, s[7]), 0x80);
            const __m256i eight = _mm256_blend_epi32(_mm256_blend_epi32(p01, p23, 0x0C),
                                                     _mm256_blend_epi32(p45, p67, 0xC0), 0xF0);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x * 4), eight);
        }
    }
}

WAVE_AVX2 inline __m256i broadcast_pair(const uint64_t* pairs, uint64_t keys, int k) {
    return _mm256_set1_epi64x(static_cast<long long>(pairs[(keys >> (16 * k)) & 0xFFFF]));
}

// Eight indexes a step, four pair lookups (x86 is little-endian: the pair
// table's key order).
WAVE_AVX2 void convert_pairs_avx2(const uint8_t* src, uint8_t* out, size_t pitch,
                                  const uint64_t* pairs) {
    for (int y = 0; y < kScreenHeight; ++y, src += kScreenWidth, out += pitch) {
        for (int x = 0; x < kScreenWidth; x += 8) {
            uint64_t keys;
            std::memcpy(&keys, src + x, sizeof keys);
            const __m256i low = _mm256_blend_epi32(broadcast_pair(pairs, keys, 0),
                                                   broadcast_pair(pairs, keys, 1), 0x0C);
            const __m256i high = _mm256_blend_epi32(broadcast_pair(pairs, keys, 2),
                                                    broadcast_pair(pairs, keys, 3), 0xC0);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x * 4),
                                _mm256_blend_epi32(low, high, 0xF0));
        }
    }
}

#define WAVE_AVX512_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// One channel of 64 indexes: `high` marks those from 128 on.
WAVE_AVX512_VBMI inline __m512i look_up(const __m512i* q, __m512i keys, __mmask64 high) {
    const __m512i low_half = _mm512_permutex2var_epi8(q[0], keys, q[1]);
    const __m512i high_half = _mm512_permutex2var_epi8(q[2], keys, q[3]);
    return _mm512_mask_blend_epi8(high, low_half, high_half);
}

// 64 indexes at a time. Each channel is a 256-byte table in four registers;
// two two-register byte permutes look up the indexes below and from 128 (bits
// 0..6), and bit 7 picks between them. The channels are then interleaved into
// B, G, R, FF bytes by unpacking, which works within 128-bit lanes: the
// indexes are first reordered so that lane L, dword group j of the unpacked
// result is pixels 16j + 4L .. 16j + 4L + 3, and the four results come out as
// pixels 0..15, 16..31, 32..47, 48..63.
WAVE_AVX512_VBMI void convert_permute(const uint8_t* src, uint8_t* out, size_t pitch,
                                      const ArgbTable& table) {
    alignas(64) uint8_t channel[3][256];  // blue, green, red
    for (int i = 0; i < 256; ++i) {
        channel[0][i] = static_cast<uint8_t>(table[i]);
        channel[1][i] = static_cast<uint8_t>(table[i] >> 8);
        channel[2][i] = static_cast<uint8_t>(table[i] >> 16);
    }
    __m512i t[3][4];
    for (int c = 0; c < 3; ++c) {
        for (int q = 0; q < 4; ++q) t[c][q] = _mm512_load_si512(channel[c] + 64 * q);
    }
    alignas(64) uint8_t order[64];
    for (int lane = 0; lane < 4; ++lane) {
        for (int j = 0; j < 4; ++j) {
            for (int i = 0; i < 4; ++i)
                order[16 * lane + 4 * j + i] = static_cast<uint8_t>(16 * j + 4 * lane + i);
        }
    }
    const __m512i reorder = _mm512_load_si512(order);
    const __m512i opaque = _mm512_set1_epi8(static_cast<char>(0xFF));
    for (int y = 0; y < kScreenHeight; ++y, src += kScreenWidth, out += pitch) {
        for (int x = 0; x < kScreenWidth; x += 64) {
            const __m512i keys =
                _mm512_maskz_permutexvar_epi8(~__mmask64{0}, reorder, _mm512_loadu_si512(src + x));
            const __mmask64 high = _mm512_movepi8_mask(keys);
            const __m512i b = look_up(t[0], keys, high);
            const __m512i g = look_up(t[1], keys, high);
            const __m512i r = look_up(t[2], keys, high);
            const __m512i bg_low = _mm512_unpacklo_epi8(b, g), bg_high = _mm512_unpackhi_epi8(b, g);
            const __m512i ra_low = _mm512_unpacklo_epi8(r, opaque);
            const __m512i ra_high = _mm512_unpackhi_epi8(r, opaque);
            uint8_t* to = out + x * 4;
            _mm512_storeu_si512(to, _mm512_unpacklo_epi16(bg_low, ra_low));
            _mm512_storeu_si512(to + 64, _mm512_unpackhi_epi16(bg_low, ra_low));
            _mm512_storeu_si512(to + 128, _mm512_unpacklo_epi16(bg_high, ra_high));
            _mm512_storeu_si512(to + 192, _mm512_unpackhi_epi16(bg_high, ra_high));
        }
    }
}

#endif

}  // namespace

ConversionPath widest_conversion_path() {
#if WAVE_CONVERSION_VECTORS
    static const ConversionPath widest =
        __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi")
            ? ConversionPath::Permute
        : __builtin_cpu_supports("avx2") ? ConversionPath::PairsAvx2
                                         : ConversionPath::Pairs;
    return widest;
#else
    return ConversionPath::Pairs;
#endif
}

void convert_frame_argb(const Frame& frame, void* out, size_t pitch_bytes, ConversionPath path) {
    auto* to = static_cast<uint8_t*>(out);
    if (path == ConversionPath::Pairs || path == ConversionPath::PairsAvx2) {
        // A palette that stays needs only its pair table, not even the single one.
        thread_local PairTable pair_table;
        if (const uint64_t* pairs = pair_table.lookup(*frame.dac, frame.pixel_mask)) {
#if WAVE_CONVERSION_VECTORS
            if (path == ConversionPath::PairsAvx2) {
                convert_pairs_avx2(frame.pixels, to, pitch_bytes, pairs);
                return;
            }
#endif
            convert_pairs(frame.pixels, to, pitch_bytes, pairs);
            return;
        }
    }
    const ArgbTable table = argb_table(*frame.dac, frame.pixel_mask);
#if WAVE_CONVERSION_VECTORS
    if (path == ConversionPath::Permute) {
        convert_permute(frame.pixels, to, pitch_bytes, table);
        return;
    }
    if (path == ConversionPath::PairsAvx2) {
        convert_lookup_avx2(frame.pixels, to, pitch_bytes, table);
        return;
    }
#endif
    convert_lookup(frame.pixels, to, pitch_bytes, table);
}

void convert_frame_argb(const Frame& frame, void* out, size_t pitch_bytes) {
    convert_frame_argb(frame, out, pitch_bytes, widest_conversion_path());
}

void convert_frame_rgb(const Frame& frame, uint8_t* out) {
    const ArgbTable table = argb_table(*frame.dac, frame.pixel_mask);
    for (int i = 0; i < kScreenWidth * kScreenHeight; ++i, out += 3) {
        const uint32_t argb = table[frame.pixels[i]];
        out[0] = static_cast<uint8_t>(argb >> 16);
        out[1] = static_cast<uint8_t>(argb >> 8);
        out[2] = static_cast<uint8_t>(argb);
    }
}

}  // namespace pc

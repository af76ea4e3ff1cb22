#include "gfx/pcx/rle_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "gfx/pcx/rle_blocks.h"
#include "gfx/simd/dispatch.h"

#if WAVE_HAVE_AVX2_PATH
#include <immintrin.h>
#endif

namespace gfx::detail {

namespace {

constexpr uint32_t kScreenBytes = RleDecoder::kScreenBytes;
constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kHigh = 0x8080808080808080u;
constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
// How far past the next pixel the word loop may write before it fixes the bytes up.
constexpr uint32_t kAhead = 64;

inline uint64_t load8(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}
inline void store8(uint8_t* p, uint64_t w) {
    std::memcpy(p, &w, 8);
}
inline void copy_ahead(uint8_t* to, const uint8_t* from) {
    std::memcpy(to, from, kAhead);
}
// 32 bytes of colour, 64 for a run longer than 32.
inline void fill_ahead(uint8_t* to, uint8_t color, uint32_t count) {
    std::memset(to, color, kAhead / 2);
    if (count > kAhead / 2) std::memset(to + kAhead / 2, color, kAhead / 2);
}

// FFh in every byte of w equal to `value`, 00h elsewhere (exact, no carries between bytes).
inline uint64_t bytes_equal(uint64_t w, uint8_t value) {
    const uint64_t x = w ^ (value * kOnes);
    const uint64_t nonzero = ((x & kLow7) + kLow7) | x;
    return ((~nonzero & kHigh) >> 7) * 0xFF;
}

// The screen buffer's bytes as they were before the word loop wrote ahead of
// its pixels (see feed_words).
thread_local uint8_t before[kScreenBytes];

// Where the body holds at least 64 more bytes and the processor has AVX-512
// with byte compression (VBMI2): the tokens of the next 64 bytes up to the
// first run longer than two pixels, in one step. A byte is a count byte when it
// is 192 or more and not the colour of the count byte before it; in a stretch
// of such bytes that starts on a token, every other one is a count byte, so the
// colour bytes are those an odd number of places into the stretch, and the
// byte after a stretch of odd length (the carry trick for escaped characters).
// Then every token gives as many pixels as it has body bytes, or fewer: a
// literal one, a one-pixel run its colour byte, a two-pixel run both its bytes
// once the count byte is replaced by the colour, an empty run none. Those
// bytes are packed together into the screen. Returns the body bytes taken (0
// when the step does not apply) and adds the pixels placed to `o`. Reads
// bytes[0 .. 64) and writes screen[o .. o + 64).
using BlockStep = uint32_t (*)(const uint8_t* bytes, uint8_t* screen, uint32_t& o);

#if WAVE_HAVE_AVX2_PATH
#define WAVE_VBMI2 __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,bmi,popcnt")))

// The bytes of `block` that are `v` or more.
WAVE_VBMI2 inline uint64_t at_least(__m512i block, int v) {
    return _mm512_cmpge_epu8_mask(block, _mm512_set1_epi8(static_cast<char>(v)));
}

WAVE_VBMI2 uint32_t block_step_vbmi2(const uint8_t* bytes, uint8_t* screen, uint32_t& o) {
    const __m512i block = _mm512_loadu_si512(bytes);
    const uint64_t high = at_least(block, 192);
    constexpr uint64_t kEven = 0x5555555555555555u;
    const uint64_t follows = high << 1;
    const uint64_t odd_starts = high & ~kEven & ~follows;
    const uint64_t even_sequences = odd_starts + high;
    const uint64_t colours = (kEven ^ (even_sequences << 1)) & follows;
    const uint64_t counts = high & ~colours;
    // Stop before the first run of three pixels or more, and before a count
    // byte whose colour lies past the block.
    const uint64_t stops = (counts & at_least(block, 195)) | (counts & (uint64_t{1} << 63));
    const uint64_t taken = stops == 0 ? ~uint64_t{0} : (stops & -stops) - 1;
    if (taken == 0) return 0;
    const uint64_t at_least_one = counts & at_least(block, 193);
    const uint64_t two = counts & at_least(block, 194);
    const uint64_t pixels = ((~high & ~colours) | (at_least_one << 1) | two) & taken;
    // Each byte's follower, for the count bytes of two-pixel runs.
    alignas(64) static constexpr uint8_t kNext[64] = {
        1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
        23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44,
        45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 63};
    const __m512i next =
        _mm512_maskz_permutexvar_epi8(~__mmask64{0}, _mm512_load_si512(kNext), block);
    const __m512i values = _mm512_mask_blend_epi8(two, block, next);
    // Packed in a register and stored whole (a compressing store to memory is
    // slow on some processors): the bytes past the pixels are written ahead,
    // as the word loop's stores are.
    _mm512_storeu_si512(screen + o, _mm512_maskz_compress_epi8(pixels, values));
    o += static_cast<uint32_t>(__builtin_popcountll(pixels));
    return static_cast<uint32_t>(__builtin_popcountll(taken));
}
#endif

BlockStep block_step() {
#if WAVE_HAVE_AVX2_PATH
    static const bool vbmi2 = __builtin_cpu_supports("avx512vbmi2");
    if (vbmi2 && simd::chosen() == simd::Width::Avx512) return block_step_vbmi2;
#endif
    return nullptr;
}

// The bulk of a body, straight into the screen buffer `screen` (host memory),
// eight body bytes at a time: the literals before the first count byte among
// them (all eight when there is none), then that count byte's run. Every
// store is of a fixed width (8 bytes of literals, 32 or 64 of a run's colour),
// so no branch depends on a run's length or on how many literals there were,
// and a store may reach up to 64 bytes past the pixels it places. What lies
// past the next pixel is therefore not yet the picture: the bytes there are
// saved in `before`, 128 at a time just ahead of any store, and written back
// when the loop ends (a transparent run writes them back too, and transparent
// literals take them). The loop stops while a body byte or a screen byte might
// be missing for a full step; the byte loop takes the rest, so clipping and
// pieces stay in one place. Returns the body offset reached; `out` is the
// pixel offset.
template <bool kTransparent>
inline uint32_t feed_words(uint8_t* screen, const uint8_t* bytes, uint32_t i, uint32_t n,
                           uint32_t& out, uint8_t skip, BlockStep blocks) {
    constexpr uint32_t kSaved = 2 * kAhead;  // a step moves at most 8 + 63 pixels
    constexpr uint32_t kRoom = 3 * kSaved;
    uint32_t o = out;
    if (i + 9 > n || o + kRoom > kScreenBytes) return i;
    std::memcpy(before + o, screen + o, kSaved);
    uint32_t saved = o + kSaved;  // before[o .. saved) holds the untouched bytes
    uint32_t blocks_from = i;
    // A run, given its count byte's offset.
    const auto run = [&](uint32_t at) {
        const uint32_t count = bytes[at] - 192u;
        const uint8_t color = bytes[at + 1];
        if (kTransparent && color == skip) {
            copy_ahead(screen + o, before + o);
        } else {
            fill_ahead(screen + o, color, count);
        }
        o += count;
    };
    while (i + 9 <= n && o + kRoom <= kScreenBytes) {
        uint32_t taken = 0;
        // Not in front of a run of three pixels or more: the run step takes that.
        // A block step that took few tokens costs more than the word steps it
        // saved; then the next 64 body bytes go the word way.
        if (!kTransparent && blocks != nullptr && i >= blocks_from && bytes[i] < 195 &&
            i + 64 <= n) {
            taken = blocks(bytes + i, screen, o);
            if (taken < 16) blocks_from = i + 64;
        }
        if (taken > 0) {
            i += taken;
        } else if (bytes[i] >= 192) {
            // Runs in a row: the next step's offset does not wait for the pixels.
            run(i);
            i += 2;
        } else {
            const uint64_t w = load8(bytes + i);
            const uint64_t counts = w & (w << 1) & kHigh;  // the high bit of each byte 192..255
            const unsigned literals =
                counts == 0 ? 8u : static_cast<unsigned>(std::countr_zero(counts)) / 8;
            if constexpr (kTransparent) {
                const uint64_t keep = bytes_equal(w, skip);
                store8(screen + o, (w & ~keep) | (load8(before + o) & keep));
            } else {
                store8(screen + o, w);
            }
            i += literals;
            o += literals;
            if (literals < 8) {  // bytes[i] is a count byte, bytes[i + 1] its colour
                run(i);
                i += 2;
            }
        }
        // Every store so far ends before `saved`: the bytes from there on are untouched.
        if (o + kSaved > saved) {
            std::memcpy(before + saved, screen + saved, kSaved);
            saved += kSaved;
        }
    }
    std::memcpy(screen + o, before + o, kSaved);  // the bytes written ahead of the last pixel
    out = o;
    return i;
}

// The two kinds, each built for AVX2 too where the processor has it.
WAVE_VECTOR_CLONES uint32_t feed_words_opaque(uint8_t* screen, const uint8_t* bytes, uint32_t i,
                                              uint32_t n, uint32_t& out) {
    return feed_words<false>(screen, bytes, i, n, out, 0, block_step());
}
WAVE_VECTOR_CLONES uint32_t feed_words_transparent(uint8_t* screen, const uint8_t* bytes,
                                                   uint32_t i, uint32_t n, uint32_t& out,
                                                   uint8_t skip) {
    return feed_words<true>(screen, bytes, i, n, out, skip, nullptr);
}

}  // namespace

void RleDecoder::put_run(uint8_t color, uint32_t count) {
    if (out_ >= kScreenBytes) {
        out_ += count;
        return;
    }
    const uint32_t shown = std::min(count, kScreenBytes - out_);
    if (static_cast<int>(color) != transparent_) {
        dos::far_fill(dest_ + static_cast<uint16_t>(out_), color, shown);
    }
    out_ += count;
}

void RleDecoder::feed(const uint8_t* bytes, uint32_t n) {
    uint32_t i = 0;
    if (pending_count_ >= 0 && n > 0) {
        put_run(bytes[0], static_cast<uint32_t>(pending_count_));
        pending_count_ = -1;
        i = 1;
    }
    const far_span<uint8_t> screen(dos::far_cast<uint8_t>(dest_), kScreenBytes);
    // The word loop reads pixels in memory order from the low bytes up.
    if (std::endian::native == std::endian::little && screen.contiguous()) {
        if (transparent_ == kOpaque) {
            if (blocks_available()) i = decode_blocks(screen.data(), bytes, i, n, out_);
            i = feed_words_opaque(screen.data(), bytes, i, n, out_);
        } else {
            i = feed_words_transparent(screen.data(), bytes, i, n, out_,
                                       static_cast<uint8_t>(transparent_));
        }
    }
    while (i < n) {
        const uint8_t b = bytes[i];
        if (b < 192) {
            put_run(b, 1);
            i += 1;
        } else if (i + 1 < n) {
            put_run(bytes[i + 1], b - 192u);
            i += 2;
        } else {
            pending_count_ = b - 192;
            i += 1;
        }
    }
}

void RleDecoder::feed(far_ptr<const int8_t> piece, uint16_t n) {
    // Read in place when the body lies in one stretch away from the screen
    // buffer. A body that shares bytes with it is read from a copy taken first,
    // so pixels written early never change the body read later.
    const far_span<const uint8_t> body(dos::far_cast<const uint8_t>(piece), n);
    const far_span<uint8_t> screen(dos::far_cast<uint8_t>(dest_), kScreenBytes);
    if (body.contiguous() && screen.contiguous() && !body.overlaps(screen)) {
        feed(body.data(), n);
        return;
    }
    static thread_local std::array<uint8_t, 0x10000> buffer;
    dos::far_read(buffer.data(), piece, n);
    feed(buffer.data(), n);
}

}  // namespace gfx::detail

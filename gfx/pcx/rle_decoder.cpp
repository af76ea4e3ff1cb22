#include "gfx/pcx/rle_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace gfx::detail {

namespace {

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
                           uint32_t& out, uint8_t skip) {
    constexpr uint32_t kSaved = 2 * kAhead;  // a step moves at most 8 + 63 pixels
    constexpr uint32_t kRoom = 3 * kSaved;
    uint32_t o = out;
    if (i + 9 > n || o + kRoom > kScreenBytes) return i;
    std::memcpy(before + o, screen + o, kSaved);
    uint32_t saved = o + kSaved;  // before[o .. saved) holds the untouched bytes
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
        if (bytes[i] >= 192) {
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

// The two kinds.
uint32_t feed_words_opaque(uint8_t* screen, const uint8_t* bytes, uint32_t i, uint32_t n,
                           uint32_t& out) {
    return feed_words<false>(screen, bytes, i, n, out, 0);
}
uint32_t feed_words_transparent(uint8_t* screen, const uint8_t* bytes, uint32_t i, uint32_t n,
                                uint32_t& out, uint8_t skip) {
    return feed_words<true>(screen, bytes, i, n, out, skip);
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

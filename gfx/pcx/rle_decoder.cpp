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

inline uint64_t load8(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}
inline void store8(uint8_t* p, uint64_t w) { std::memcpy(p, &w, 8); }

// Stores the bytes of w that `mask` selects (FFh per byte) at p, leaving the
// other bytes as they are.
inline void store8_masked(uint8_t* p, uint64_t w, uint64_t mask) { store8(p, (w & mask) | (load8(p) & ~mask)); }

// FFh in every byte of w equal to `value`, 00h elsewhere (exact, no carries between bytes).
inline uint64_t bytes_equal(uint64_t w, uint8_t value) {
    const uint64_t x = w ^ (value * kOnes);
    const uint64_t nonzero = ((x & kLow7) + kLow7) | x;
    return ((~nonzero & kHigh) >> 7) * 0xFF;
}

// The low `k` bytes (k = 0 .. 8).
inline uint64_t low_bytes(unsigned k) { return k >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * k)) - 1; }

// `count` (≤ 63) pixels of `color` at p; p + 64 must lie inside the buffer.
inline void fill_run(uint8_t* p, uint8_t color, uint32_t count) {
    const uint64_t c = color * kOnes;
    uint32_t j = 0;
    for (; j + 8 <= count; j += 8) store8(p + j, c);
    if (j < count) store8_masked(p + j, c, low_bytes(count - j));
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

// The bulk of a body, straight into the screen buffer `screen` (host memory),
// eight body bytes at a time: a word without count bytes is eight literal
// pixels; otherwise the literals before its first count byte go out together
// and the run after them is filled. It stops where a run might reach the end
// of the buffer or the body might end within a run, and returns how far it got;
// the byte loop takes the rest, so clipping and pieces stay in one place.
template <bool kTransparent>
uint32_t RleDecoder::feed_direct(uint8_t* screen, const uint8_t* bytes, uint32_t i, uint32_t n) {
    const auto skip = static_cast<uint8_t>(transparent_);
    uint32_t out = out_;
    while (i + 8 <= n && out + 64 + 8 <= kScreenBytes) {
        const uint64_t w = load8(bytes + i);
        const uint64_t counts = w & (w << 1) & kHigh;  // the high bit of each byte 192..255
        const unsigned literals = counts == 0 ? 8u : static_cast<unsigned>(std::countr_zero(counts)) / 8;
        if (literals > 0) {
            uint64_t mask = low_bytes(literals);
            if constexpr (kTransparent) mask &= ~bytes_equal(w, skip);
            if (mask == ~uint64_t{0}) {
                store8(screen + out, w);
            } else {
                store8_masked(screen + out, w, mask);
            }
            i += literals;
            out += literals;
        }
        if (literals < 8) {
            const uint32_t count = bytes[i] - 192u;
            const uint8_t color = bytes[i + 1];
            if (!kTransparent || color != skip) fill_run(screen + out, color, count);
            i += 2;
            out += count;
        }
    }
    out_ = out;
    return i;
}

void RleDecoder::feed(const uint8_t* bytes, uint32_t n) {
    uint32_t i = 0;
    if (pending_count_ >= 0 && n > 0) {
        put_run(bytes[0], static_cast<uint32_t>(pending_count_));
        pending_count_ = -1;
        i = 1;
    }
    const far_span<uint8_t> screen(dos::far_cast<uint8_t>(dest_), kScreenBytes);
    if (screen.contiguous()) {
        i = transparent_ == kOpaque ? feed_direct<false>(screen.data(), bytes, i, n)
                                    : feed_direct<true>(screen.data(), bytes, i, n);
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

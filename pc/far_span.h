// Stretches of guest memory at host speed.
//
// A far_span is a far pointer and a length, resolved once to a host pointer
// and the number of bytes that lie before the pointer's offset wraps. A loop
// over the first `contiguous()` bytes is an ordinary loop over host memory (no
// per-byte 16-bit index, no reload of the guest memory base); only a stretch
// that runs past offset FFFFh has a second piece, at offset 0 of the same
// segment. Code that must behave like a byte loop on the far pointer handles
// that case once, at the edge, usually by taking its plain far-pointer path.
//
// The host pointers are valid while the machine that was installed when the
// span was made stays installed; a span is made, used and dropped within one
// routine. Stores through them may alias anything, so a loop that uses them
// reads the globals it needs into locals first.
#pragma once

#include <algorithm>
#include <cstdint>

#include "pc/far_ptr.h"

namespace pc {

template <GuestByte T>
class far_span {
public:
    // `count` is at most 65536, the bytes one segment holds.
    far_span(far_ptr<T> start, uint32_t count)
        : start_(start),
          count_(std::min<uint32_t>(count, 0x10000u)),
          first_(std::min<uint32_t>(count_, 0x10000u - start.offset())) {}

    far_ptr<T> start() const { return start_; }
    uint32_t size() const { return count_; }
    // The whole stretch lies before the wrap: data() reaches all of it.
    bool contiguous() const { return first_ == count_; }
    // The host address of the first byte, and how many bytes follow it before the wrap.
    T* data() const { return reinterpret_cast<T*>(detail::guest_ram + start_.linear()); }
    uint32_t first_piece() const { return first_; }
    // The host address of offset 0 of the segment: where the second piece starts.
    T* wrapped() const {
        return reinterpret_cast<T*>(detail::guest_ram + linear_address(start_.segment(), 0));
    }

    // Host addresses of the stretch [data(), data() + size()) when contiguous:
    // whether it shares any byte with another contiguous stretch.
    template <GuestByte U>
    bool overlaps(const far_span<U>& other) const {
        const auto* a = reinterpret_cast<const uint8_t*>(data());
        const auto* b = reinterpret_cast<const uint8_t*>(other.data());
        return a < b + other.size() && b < a + size();
    }

private:
    far_ptr<T> start_;
    uint32_t count_;
    uint32_t first_;
};

// Calls `piece(host_pointer, bytes, done)` for each piece of the stretch in
// ascending order of the far offsets: once, or twice when the offset wraps.
template <GuestByte T, typename F>
void for_each_piece(far_ptr<T> start, uint32_t count, F&& piece) {
    const far_span<T> span(start, count);
    if (span.first_piece() > 0) piece(span.data(), span.first_piece(), uint32_t{0});
    if (!span.contiguous())
        piece(span.wrapped(), span.size() - span.first_piece(), span.first_piece());
}

}  // namespace pc

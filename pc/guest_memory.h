// Guest memory and bulk transfers on far pointers.
//
// Bulk copies and fills run in ascending address order, split wherever the
// 16-bit offset of either pointer wraps, so they behave exactly like the byte
// loop they replace: a transfer never leaves the segments its pointers name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "pc/far_ptr.h"

namespace pc {

class GuestMemory {
public:
    GuestMemory();
    uint8_t* data() { return bytes_.get(); }
    const uint8_t* data() const { return bytes_.get(); }
    void clear();

private:
    struct Release {
        void operator()(uint8_t* bytes) const;
    };
    // Page-aligned, so that every segment, and every row of a 320-byte-wide
    // buffer in one, starts on a cache line as it would in a real PC's memory:
    // a copy between two of them then never splits a line it writes.
    std::unique_ptr<uint8_t[], Release> bytes_;
};

namespace detail {
void copy_bytes(uint32_t dst, uint16_t dst_off, uint32_t src, uint16_t src_off, uint32_t count);
void fill_bytes(uint32_t dst, uint16_t dst_off, uint8_t value, uint32_t count);
void to_host(void* dst, uint32_t src, uint16_t src_off, uint32_t count);
void from_host(uint32_t dst, uint16_t dst_off, const void* src, uint32_t count);
}  // namespace detail

// Copies `count` bytes from src to dst in ascending order (like a byte loop,
// also when the two overlap).
template <GuestByte D, GuestByte S>
inline void far_copy(far_ptr<D> dst, far_ptr<S> src, uint32_t count) {
    // The common case inline (no offset wraps, no overlap): a row copy of
    // known size becomes a few vector moves.
    if (uint32_t{dst.offset()} + count <= 0x10000 && uint32_t{src.offset()} + count <= 0x10000) {
        uint8_t* d = detail::guest_ram + dst.linear();
        const uint8_t* s = detail::guest_ram + src.linear();
        if (d + count <= s || s + count <= d) {
            std::memcpy(d, s, count);
            return;
        }
    }
    detail::copy_bytes(linear_address(dst.segment(), 0), dst.offset(),
                       linear_address(src.segment(), 0), src.offset(), count);
}

template <GuestByte D>
inline void far_fill(far_ptr<D> dst, uint8_t value, uint32_t count) {
    if (uint32_t{dst.offset()} + count <= 0x10000) {
        std::memset(detail::guest_ram + dst.linear(), value, count);
        return;
    }
    detail::fill_bytes(linear_address(dst.segment(), 0), dst.offset(), value, count);
}

template <GuestByte S>
void far_read(void* host_dst, far_ptr<S> src, uint32_t count) {
    detail::to_host(host_dst, linear_address(src.segment(), 0), src.offset(), count);
}

template <GuestByte D>
void far_write(far_ptr<D> dst, const void* host_src, uint32_t count) {
    detail::from_host(linear_address(dst.segment(), 0), dst.offset(), host_src, count);
}

}  // namespace pc

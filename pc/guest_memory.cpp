/*
 * Allocates guest memory as one zeroed host array and moves bytes within it, or between it and
 * host buffers. Each transfer gets a segment's linear base apart from its 16-bit offset, runs up
 * to the nearest wrap, then goes on at offset 0 of the same base. The transfers work through
 * guest_ram, so a machine must be installed first.
 */
#include "pc/guest_memory.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace pc {

namespace {
constexpr std::align_val_t kPage{4096};
}

GuestMemory::GuestMemory() : bytes_(new (kPage) uint8_t[kGuestMemorySize]()) {}

// Memory from aligned new must go back through the delete that takes the same alignment;
// unique_ptr's default deleter would call the plain one.
void GuestMemory::Release::operator()(uint8_t* bytes) const {
    ::operator delete[](bytes, kPage);
}

void GuestMemory::clear() {
    std::memset(bytes_.get(), 0, kGuestMemorySize);
}

namespace detail {

namespace {
// Bytes left before the offset wraps.
uint32_t room(uint16_t offset) {
    // Offset 0 gives 65536 and FFFFh gives 1, never 0, so each pass of the loops below makes
    // progress.
    return 0x10000u - offset;
}
}  // namespace

void copy_bytes(uint32_t dst_base, uint16_t dst_off, uint32_t src_base, uint16_t src_off,
                uint32_t count) {
    while (count > 0) {
        // With dst_off FFF0h, src_off FFF8h and 32 bytes to copy, the pieces are 8, 8 and 16.
        const uint32_t n = std::min({count, room(dst_off), room(src_off)});
        uint8_t* d = guest_ram + dst_base + dst_off;
        const uint8_t* s = guest_ram + src_base + src_off;
        if (d > s && d < s + n) {
            // A forward byte loop over an overlap repeats the source pattern;
            // memmove would not, so keep the loop there.
            for (uint32_t i = 0; i < n; ++i) d[i] = s[i];
        } else {
            // With d below s, a forward loop reads each byte before overwriting it, so memmove
            // gives the same result.
            std::memmove(d, s, n);
        }
        dst_off = static_cast<uint16_t>(dst_off + n);
        src_off = static_cast<uint16_t>(src_off + n);
        count -= n;
    }
}

void fill_bytes(uint32_t dst_base, uint16_t dst_off, uint8_t value, uint32_t count) {
    while (count > 0) {
        const uint32_t n = std::min(count, room(dst_off));
        std::memset(guest_ram + dst_base + dst_off, value, n);
        dst_off = static_cast<uint16_t>(dst_off + n);
        count -= n;
    }
}

void to_host(void* dst, uint32_t src_base, uint16_t src_off, uint32_t count) {
    auto* out = static_cast<uint8_t*>(dst);
    while (count > 0) {
        const uint32_t n = std::min(count, room(src_off));
        std::memcpy(out, guest_ram + src_base + src_off, n);
        out += n;
        src_off = static_cast<uint16_t>(src_off + n);
        count -= n;
    }
}

// Only the guest side wraps; the host buffer is read straight through.
void from_host(uint32_t dst_base, uint16_t dst_off, const void* src, uint32_t count) {
    const auto* in = static_cast<const uint8_t*>(src);
    while (count > 0) {
        const uint32_t n = std::min(count, room(dst_off));
        std::memcpy(guest_ram + dst_base + dst_off, in, n);
        in += n;
        dst_off = static_cast<uint16_t>(dst_off + n);
        count -= n;
    }
}

}  // namespace detail
}  // namespace pc

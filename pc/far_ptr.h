/// \defgroup far_pointers Far pointers
///
/// Far pointers into guest memory.
///
/// A far pointer is a value, a 16-bit segment and a 16-bit offset, never a host
/// address. It is resolved against the installed machine's guest memory at each
/// access as segment × 16 + offset. Guest memory is 1 MiB + 64 KiB long, so every
/// (segment, offset) pair lies inside it by construction, and arithmetic on the
/// pointer changes only the offset, modulo 65536: like the 16-bit machine, an
/// offset that runs past FFFFh wraps to the start of the same segment.
#pragma once

#include <cstdint>
#include <type_traits>

namespace pc {
/// \addtogroup far_pointers
/// @{

inline constexpr uint32_t kGuestMemorySize = 0x110000;  ///< 1 MiB + 64 KiB

/// The byte a segment and offset name: segment × 16 + offset, at most 10FFEFh.
constexpr uint32_t linear_address(uint16_t segment, uint16_t offset) {
    return uint32_t{segment} * 16u + offset;
}
static_assert(linear_address(0xFFFF, 0xFFFF) < kGuestMemorySize);

namespace detail {
/// The guest memory of the installed machine (see machine.h). Always valid while
/// a machine is installed; far pointers are only dereferenced then.
extern uint8_t* guest_ram;
}  // namespace detail

template <typename T>
concept GuestByte = std::is_same_v<std::remove_const_t<T>, uint8_t> ||
    std::is_same_v<std::remove_const_t<T>, int8_t>;

template <GuestByte T>
class far_ptr {
public:
    using element_type = T;

    constexpr far_ptr() = default;  ///< the null pointer, 0000:0000
    constexpr far_ptr(uint16_t segment, uint16_t offset) : seg_(segment), off_(offset) {}

    /// Unsigned and signed byte views of one address convert into each other,
    /// as the 16-bit compilers let char and unsigned char pointers mix.
    template <GuestByte U>
    requires(!std::is_same_v<T, U> &&
             (std::is_const_v<T> || !std::is_const_v<U>)) constexpr far_ptr(far_ptr<U> other)
        : seg_(other.segment()), off_(other.offset()) {}

    constexpr uint16_t segment() const { return seg_; }
    constexpr uint16_t offset() const { return off_; }
    constexpr uint32_t linear() const { return linear_address(seg_, off_); }
    constexpr bool is_null() const { return seg_ == 0 && off_ == 0; }
    constexpr explicit operator bool() const { return !is_null(); }

    T& operator*() const { return reinterpret_cast<T&>(detail::guest_ram[linear()]); }
    /// The index is added to the offset in 16 bits: p[-1] is offset − 1, wrapped.
    T& operator[](uint16_t index) const { return *(*this + index); }

    constexpr far_ptr operator+(uint16_t n) const {
        return {seg_, static_cast<uint16_t>(off_ + n)};
    }
    constexpr far_ptr operator-(uint16_t n) const {
        return {seg_, static_cast<uint16_t>(off_ - n)};
    }
    constexpr far_ptr& operator+=(uint16_t n) {
        off_ = static_cast<uint16_t>(off_ + n);
        return *this;
    }
    constexpr far_ptr& operator-=(uint16_t n) {
        off_ = static_cast<uint16_t>(off_ - n);
        return *this;
    }
    constexpr far_ptr& operator++() { return *this += 1; }
    constexpr far_ptr& operator--() { return *this -= 1; }
    constexpr far_ptr operator++(int) {
        far_ptr old = *this;
        ++*this;
        return old;
    }
    constexpr far_ptr operator--(int) {
        far_ptr old = *this;
        --*this;
        return old;
    }

    /// Far pointers compare segment and offset, as the 16-bit compilers did.
    friend constexpr bool operator==(far_ptr a, far_ptr b) = default;

private:
    uint16_t seg_ = 0;
    uint16_t off_ = 0;
};

/// Named casts between the byte views of one address.
template <GuestByte To, GuestByte From>
constexpr far_ptr<To> far_cast(far_ptr<From> p) {
    return far_ptr<To>(p.segment(), p.offset());
}

/// @}

}  // namespace pc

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

/// The element types a far pointer may have: a byte, signed or unsigned,
/// const or not.
template <typename T>
concept GuestByte = std::is_same_v<std::remove_const_t<T>, uint8_t> ||
    std::is_same_v<std::remove_const_t<T>, int8_t>;

/// A `T far *` of the 16-bit machine: a segment and an offset into guest
/// memory, T a signed or unsigned byte (int8_t is the engine's char).
///
/// Arithmetic changes the offset alone, modulo 65536: far_ptr(0x2000, 0xFFFF)
/// + 1 is 2000:0000, never 3000:0000. Reading or writing through one needs an
/// installed machine; the pointer itself is a plain value.
///
/// The byte views of one address convert where a program of the time would
/// have let them or cast them: unsigned to signed and back implicitly, as
/// char and unsigned char pointers mixed; adding const implicitly; dropping
/// const only by an explicit cast, far_ptr<uint8_t>(p) as (unsigned char
/// far *) p. Pointers of either view compare equal when their segment and
/// offset are.
template <GuestByte T>
class far_ptr {
public:
    using element_type = T;  ///< the byte type it points to

    constexpr far_ptr() = default;  ///< the null pointer, 0000:0000
    /// The pointer segment:offset.
    constexpr far_ptr(uint16_t segment, uint16_t offset) : seg_(segment), off_(offset) {}

    /// Unsigned and signed byte views of one address convert into each other,
    /// as the 16-bit compilers let char and unsigned char pointers mix; const
    /// may be added, never dropped.
    template <GuestByte U>
    requires(!std::is_same_v<T, U> &&
             (std::is_const_v<T> || !std::is_const_v<U>)) constexpr far_ptr(far_ptr<U> other)
        : seg_(other.segment()), off_(other.offset()) {}

    /// Dropping const takes a cast, as it did: far_ptr<uint8_t>(p) for a
    /// far_ptr<const uint8_t> or far_ptr<const int8_t> p.
    template <GuestByte U>
    requires(std::is_const_v<U> && !std::is_const_v<T>) constexpr explicit far_ptr(far_ptr<U> other)
        : seg_(other.segment()), off_(other.offset()) {}

    constexpr uint16_t segment() const { return seg_; }  ///< the segment, as given
    constexpr uint16_t offset() const { return off_; }   ///< the offset, 0..FFFFh
    /// The byte it names in guest memory: segment × 16 + offset.
    constexpr uint32_t linear() const { return linear_address(seg_, off_); }
    /// Whether it is 0000:0000; another pointer to linear address 0 is not null.
    constexpr bool is_null() const { return seg_ == 0 && off_ == 0; }
    /// True unless null.
    constexpr explicit operator bool() const { return !is_null(); }

    /// The byte it points to, in the installed machine's guest memory.
    T& operator*() const { return reinterpret_cast<T&>(detail::guest_ram[linear()]); }
    /// The index is added to the offset in 16 bits: p[-1] is offset − 1, wrapped.
    T& operator[](uint16_t index) const { return *(*this + index); }

    /// n bytes further, the offset wrapping modulo 65536 within the segment.
    constexpr far_ptr operator+(uint16_t n) const {
        return {seg_, static_cast<uint16_t>(off_ + n)};
    }
    /// n bytes back, the offset wrapping modulo 65536 within the segment.
    constexpr far_ptr operator-(uint16_t n) const {
        return {seg_, static_cast<uint16_t>(off_ - n)};
    }
    /// Moves n bytes on, wrapping the offset.
    constexpr far_ptr& operator+=(uint16_t n) {
        off_ = static_cast<uint16_t>(off_ + n);
        return *this;
    }
    /// Moves n bytes back, wrapping the offset.
    constexpr far_ptr& operator-=(uint16_t n) {
        off_ = static_cast<uint16_t>(off_ - n);
        return *this;
    }
    constexpr far_ptr& operator++() { return *this += 1; }  ///< one byte on, wrapping
    constexpr far_ptr& operator--() { return *this -= 1; }  ///< one byte back, wrapping
    /// One byte on, wrapping; the pointer as it was.
    constexpr far_ptr operator++(int) {
        far_ptr old = *this;
        ++*this;
        return old;
    }
    /// One byte back, wrapping; the pointer as it was.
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

/// A signed and an unsigned view compare as the pointers of the time did:
/// equal when segment and offset are.
template <GuestByte T, GuestByte U>
requires(!std::is_same_v<std::remove_const_t<T>, std::remove_const_t<U>>) constexpr bool operator==(
    far_ptr<T> a, far_ptr<U> b) {
    return a.segment() == b.segment() && a.offset() == b.offset();
}

/// Named casts between the byte views of one address, const or not.
template <GuestByte To, GuestByte From>
constexpr far_ptr<To> far_cast(far_ptr<From> p) {
    return far_ptr<To>(p.segment(), p.offset());
}

/// @}

}  // namespace pc

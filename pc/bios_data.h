// The BIOS data area at 0040:0000 that programs read directly: what the
// machine's BIOS services keep there.
#pragma once

#include <cstdint>

#include "pc/far_ptr.h"

namespace pc::bios_data {

inline constexpr uint16_t kSegment = 0x0040;
inline constexpr uint16_t kVideoMode = 0x49;    // byte: the mode number
inline constexpr uint16_t kColumns = 0x4A;      // word: characters per row
inline constexpr uint16_t kCursor = 0x50;       // 8 words: column, row of each page
inline constexpr uint16_t kCursorShape = 0x60;  // word: end line, start line
inline constexpr uint16_t kActivePage = 0x62;   // byte
inline constexpr uint16_t kTimerTicks = 0x6C;   // dword: ticks since midnight
inline constexpr uint16_t kMidnight = 0x70;     // byte: non-zero once midnight passed
inline constexpr uint16_t kRows = 0x84;         // byte: rows - 1
inline constexpr uint16_t kCharHeight = 0x85;   // word: scan lines a character

// Ticks in a day: the count goes back to 0 at 1800B0h (24 h at 18.2065 Hz).
inline constexpr uint32_t kTicksPerDay = 0x1800B0;

inline uint8_t read8(uint16_t offset) {
    return *far_ptr<uint8_t>(kSegment, offset);
}
inline void write8(uint16_t offset, uint8_t v) {
    *far_ptr<uint8_t>(kSegment, offset) = v;
}
inline uint16_t read16(uint16_t offset) {
    return static_cast<uint16_t>(read8(offset) | read8(static_cast<uint16_t>(offset + 1)) << 8);
}
inline void write16(uint16_t offset, uint16_t v) {
    write8(offset, static_cast<uint8_t>(v));
    write8(static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(v >> 8));
}
inline uint32_t read32(uint16_t offset) {
    return read16(offset) | uint32_t{read16(static_cast<uint16_t>(offset + 2))} << 16;
}
inline void write32(uint16_t offset, uint32_t v) {
    write16(offset, static_cast<uint16_t>(v));
    write16(static_cast<uint16_t>(offset + 2), static_cast<uint16_t>(v >> 16));
}

}  // namespace pc::bios_data

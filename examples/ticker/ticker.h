// A program that takes over the timer and the keyboard interrupts: the timer
// at 1 kHz, its tick count and the last scan code drawn with the video BIOS's
// text in mode 13h. Esc ends it.
#pragma once

#include <cstdint>

namespace ticker {

// The timer's count for 1 kHz: 1 193 182 Hz / 1193 = 1000.15 Hz.
inline constexpr uint16_t kDivisor = 1193;

int16_t run();
// The ticks counted since run() set the timer, and the last byte the keyboard sent.
uint32_t ticks();
uint8_t last_scan_code();

}  // namespace ticker

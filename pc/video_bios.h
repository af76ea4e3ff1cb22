// Interrupt 10h, the BIOS video service: function 00h, set mode.
//
//   AH=00h AL=13h  320 × 200 × 256 colours, one byte per pixel at A000:0000.
//                  The 64 KiB of video memory are cleared and the colour
//                  registers take the power-on palette below.
//   AH=00h AL=03h  80 × 25 colour text: the console is the terminal again.
// Bit 7 of AL (keep video memory) is honoured. Other functions are ignored.
//
// The power-on palette is our own, built here: entries 0..15 the sixteen text
// colours, 16..31 a grey ramp, 32..247 a 6 × 6 × 6 colour cube, 248..255 black.
// Programs of the engine load their palettes themselves.
#pragma once

#include <array>

#include "pc/host.h"

namespace pc {

std::array<DacColor, 256> power_on_palette();

}  // namespace pc

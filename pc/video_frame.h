// The video frame of mode 13h as the adapter shows it: 320 × 200 palette
// indexes, one byte each, row by row from A000:0000. Whatever sizes a frame or
// a buffer of one (the engine's screens, the hosts' pictures, the recorders)
// takes the sides from here.
#pragma once

#include <cstdint>

namespace pc {

inline constexpr uint16_t kVideoSegment = 0xA000;
inline constexpr int32_t kScreenWidth = 320;
inline constexpr int32_t kScreenHeight = 200;
inline constexpr uint32_t kScreenBytes = uint32_t{kScreenWidth} * uint32_t{kScreenHeight};

}  // namespace pc

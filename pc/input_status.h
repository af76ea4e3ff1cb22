// Input status register 1 of the VGA adapter, port 3DAh (read only).
//
//   bit 3  vertical retrace: 1 while the beam returns to the top of the screen.
//   bit 0  display disabled: 1 during any blanking; here, during the vertical
//          retrace (horizontal blanking is not modelled).
//   other bits read 0.
//
// Mode 13h runs on the 25.175 MHz dot clock with 800 dots per line and 449
// lines per frame: a frame every 14.268 ms (70.086 Hz), of which the 2 lines
// of vertical sync, 63.6 µs, are the retrace. The retrace begins each frame:
// frame k occupies [k × period, (k + 1) × period) on the machine clock.
#pragma once

#include <cstdint>

namespace pc {

struct RetraceTiming {
    static constexpr uint64_t kFrameNs = 14'268'123;  // 359200 dots / 25.175 MHz
    static constexpr uint64_t kRetraceNs = 63'555;    // 1600 dots / 25.175 MHz

    static constexpr bool in_retrace(uint64_t now_ns) { return now_ns % kFrameNs < kRetraceNs; }
    static constexpr uint8_t status(uint64_t now_ns) { return in_retrace(now_ns) ? 0x09 : 0x00; }
    // The first frame start strictly after `now_ns`.
    static constexpr uint64_t next_frame(uint64_t now_ns) {
        return (now_ns / kFrameNs + 1) * kFrameNs;
    }
    // When bit 3 next changes after `now_ns`.
    static constexpr uint64_t next_change(uint64_t now_ns) {
        const uint64_t start = now_ns / kFrameNs * kFrameNs;
        return in_retrace(now_ns) ? start + kRetraceNs : start + kFrameNs;
    }
};

}  // namespace pc

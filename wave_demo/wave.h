// The wave demo: the picture "classifi.pcx" redrawn without pause as a sine
// wave whose amplitude + and - change, until Esc.
#pragma once

#include <cstdint>

#include "gfx/types.h"

namespace wave {

inline int16_t SPEED = 0;  // amplitude setting, 0..105
inline int8_t sinT[360];   // 127 × sin(T degrees), truncated
inline int16_t t = 0;      // phase, in degrees
inline int16_t t1 = 0;     // displacement of the current row, in rows
inline int16_t y = 0;      // screen row of the frame loop
// The picture loaded after the key: the bundled one unless the command line
// names another (picture_option.h); none (null) leaves the buffer black.
inline const char* picture = "classifi.pcx";

void MakeSinCos();
// Fills row Y of the video frame with Col.
void VLine(int16_t Y, uint8_t Col);
// Copies row Y of Where onto row Y1 of Where1; nothing when either row is outside 0..199.
void CopiaLinea_posY(int16_t Y, int16_t Y1, gfx::far_ptr<uint8_t> Where,
                     gfx::far_ptr<uint8_t> Where1);
// The program: 0 after Esc, 1 when the off-screen buffer cannot be allocated.
int16_t main();

namespace detail {
// One frame's 200 rows into the video frame (for the benchmarks).
void draw_frame();
}  // namespace detail

}  // namespace wave

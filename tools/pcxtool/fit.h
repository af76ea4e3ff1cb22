// Where a picture goes on the 320 × 200 screen, which shows it at 4:3 (each
// pixel 5 wide for 6 high), and the resampling that puts it there.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/video_frame.h"

namespace pcxtool {

inline constexpr uint32_t kScreenWidth = pc::kScreenWidth;
inline constexpr uint32_t kScreenHeight = pc::kScreenHeight;
// The screen's pixel aspect as pHYs gives it: pixels per unit across and down.
inline constexpr uint32_t kScreenPpuX = 6;
inline constexpr uint32_t kScreenPpuY = 5;

enum class Fit {
    Keep4x3,  // the whole picture at its own shape, black bars where it leaves room
    Stretch,  // the whole picture over the whole screen, shape or not
    Crop,     // the whole screen covered at the picture's shape, its excess cut evenly
};

// A source rectangle (in source pixels, fractional) mapped onto a destination
// rectangle of the screen (whole pixels).
struct Placement {
    double src_x = 0, src_y = 0, src_w = 0, src_h = 0;
    uint32_t dst_x = 0, dst_y = 0, dst_w = 0, dst_h = 0;

    // Source and destination are the same pixels: no resampling needed.
    bool identity(uint32_t width, uint32_t height) const;
};

// `ppu_x`, `ppu_y`: the source's pixel aspect (pHYs), equal for square pixels.
Placement place(uint32_t width, uint32_t height, uint32_t ppu_x, uint32_t ppu_y, Fit fit);

// The screen's 320 × 200 RGB (3 bytes a pixel) with the picture drawn at its
// placement over black: `rgba` (not premultiplied) is composited over black,
// resampled by pixman's separable convolution (cubic reconstruction, box
// sampling) unless the placement is the identity, where pixels are copied.
std::vector<uint8_t> render(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height,
                            const Placement& where);

}  // namespace pcxtool

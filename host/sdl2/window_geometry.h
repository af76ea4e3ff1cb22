// Where the 320 × 200 frame goes in the window: pure arithmetic, no SDL.
//
// The frame is shown at 4:3, as a monitor showed mode 13h (pixels 5:6), in the
// largest centred 4:3 rectangle of the drawable (or, scaling `integer`, the
// largest whole multiple). How each output pixel is drawn from the frame's is
// frame_scaler.h's.
#pragma once

#include <cstdint>

namespace pc {

struct Rect {
    int x, y, w, h;
};

struct Size {
    int w, h;
};

// The largest 4:3 rectangle centred in a drawable of `w` × `h`.
Rect letterbox_4_3(int w, int h);

// The whole-number factors that cover a destination rectangle:
// ceil(w / 320) across and ceil(h / 200) down, at least 1.
Size sharp_factors(const Rect& dest);

// The frame pixel under a drawable position, clamped to 0..319 × 0..199.
struct FramePoint {
    int x, y;
};
FramePoint frame_point(const Rect& dest, double x, double y);

// The default window: the largest of 1600 × 1200, 1280 × 960, 960 × 720 that
// fits the usable desktop, else 640 × 480.
Size default_window_size(int usable_w, int usable_h);

// The smallest a window may be made.
inline constexpr Size kMinimumWindow{320, 240};

// The largest 4:3 size inside `w` × `h`, never under the minimum window.
Size fit_inside_4_3(int w, int h);

// The `integer` scaling: whole factors across and down that keep the 4:3 shape
// as nearly as whole numbers can (5 across for every 6 down), the largest that
// fit `w` × `h`, centred; 1 × 1 when even that does not fit.
Rect integer_rect(int w, int h);

}  // namespace pc

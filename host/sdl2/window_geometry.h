// Where the 320 × 200 frame goes in the window: pure arithmetic, no SDL.
//
// The frame is shown at 4:3, as a monitor showed mode 13h (pixels 5:6), in the
// largest centred 4:3 rectangle of the drawable (or, scaling `integer`, the
// largest whole multiple). How each output pixel is drawn from the frame's is
// frame_scaler.h's.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace host {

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

// The `integer` scaling: every emulated row the same whole number of drawable
// rows, the largest that fits, and the width at 4:3 of that height (so 4 / 3 ×
// 200 × the factor, rounded), centred with black bars. The shape is the same
// at every window size; across, the factor is 5/6 of the vertical one, whole
// only at multiples of 6 (1600 × 1200, 3200 × 2400). A drawable smaller than
// the factor 1 (267 × 200) still gets it, centred and cut.
Rect integer_rect(int w, int h);
// The width at 4:3 of `factor` × 200 rows, to the nearest pixel.
int integer_width(int factor);

// The window's place on the desktop. Positions are the client area's (what the
// window system reports and takes back once it knows the frame), so what is
// saved at the end of a run is where the next run puts the window, to the pixel.
struct Point {
    int x, y;
};
// The frame a window manager draws round the client area (0 without one).
struct Borders {
    int top = 0, left = 0, bottom = 0, right = 0;
};
// The client area's rectangle for a window of `size`: on the display (of
// `usable`, each display's usable area, the first the primary) that holds the
// centre of the window at `at`, there, or centred by its frame on the primary
// when there is no `at` or no display holds it. A window too large for its
// display's usable area with its frame is shrunk, keeping 4:3 when
// `keep_4_3` (the default size), each side alone otherwise, never below the
// minimum window; then moved, frame and all, wholly inside that area (its
// title bar first, when even the minimum does not fit). No display: as asked.
Rect place_window(Size size, std::optional<Point> at, const Borders& frame,
                  const std::vector<Rect>& usable, bool keep_4_3);

}  // namespace host

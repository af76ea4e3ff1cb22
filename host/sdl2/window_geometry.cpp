/*
 * Computes where the picture sits in a drawable and where the window sits on the desktop, from
 * plain integers and with no state. letterbox_4_3() is the base: fit_inside_4_3() uses it to
 * shrink a window, and place_window() calls that when a window that keeps 4:3 outgrows its
 * display.
 */
#include "host/sdl2/window_geometry.h"

#include <algorithm>
#include <cmath>

#include "host/sdl2/frame_conversion.h"

namespace host {

Rect letterbox_4_3(int w, int h) {
    if (w <= 0 || h <= 0) return {0, 0, 0, 0};
    // Wider than 4:3: bars left and right; otherwise bars above and below.
    if (int64_t{w} * 3 > int64_t{h} * 4) {
        // A 1920 × 1080 drawable gives 1080 × 4 / 3 = 1440 across, and (1920 - 1440) / 2 = 240
        // black columns on the left.
        const int fit_w = static_cast<int>(int64_t{h} * 4 / 3);
        return {(w - fit_w) / 2, 0, fit_w, h};
    }
    const int fit_h = static_cast<int>(int64_t{w} * 3 / 4);
    return {0, (h - fit_h) / 2, w, fit_h};
}

Size sharp_factors(const Rect& dest) {
    // Adding the divisor less one rounds up: 1440 × 1080 gives 1759 / 320 = 5 and 1279 / 200 = 6.
    return {std::max(1, (dest.w + pc::kScreenWidth - 1) / pc::kScreenWidth),
            std::max(1, (dest.h + pc::kScreenHeight - 1) / pc::kScreenHeight)};
}

FramePoint frame_point(const Rect& dest, double x, double y) {
    if (dest.w <= 0 || dest.h <= 0) return {0, 0};
    const int fx = static_cast<int>(std::floor((x - dest.x) * pc::kScreenWidth / dest.w));
    const int fy = static_cast<int>(std::floor((y - dest.y) * pc::kScreenHeight / dest.h));
    // A position on the bars gives the nearest edge pixel. So does the far edge: x = dest.x +
    // dest.w computes 320 and becomes 319.
    return {std::clamp(fx, 0, pc::kScreenWidth - 1), std::clamp(fy, 0, pc::kScreenHeight - 1)};
}

Size default_window_size(int usable_w, int usable_h) {
    constexpr Size kChoices[] = {{1600, 1200}, {1280, 960}, {960, 720}};
    // Largest first, so the first fit wins: 1920 × 1040 rejects 1600 × 1200 for its height and
    // takes 1280 × 960.
    for (const Size& s : kChoices) {
        if (s.w <= usable_w && s.h <= usable_h) return s;
    }
    return {640, 480};
}

}  // namespace host

namespace host {

Size fit_inside_4_3(int w, int h) {
    const Rect r = letterbox_4_3(std::max(w, kMinimumWindow.w), std::max(h, kMinimumWindow.h));
    return {std::max(r.w, kMinimumWindow.w), std::max(r.h, kMinimumWindow.h)};
}

int integer_width(int factor) {
    // 4 / 3 of factor × 200, rounded: 800 × factor / 3 leaves 0, 1 or 2 thirds.
    return static_cast<int>((int64_t{factor} * 800 + 1) / 3);
}

Rect integer_rect(int w, int h) {
    // integer_width(f) <= w exactly when 800 f <= 3 w + 1.
    const int64_t across = (int64_t{std::max(w, 0)} * 3 + 1) / 800;
    // 1920 × 1080 allows 1080 / 200 = 5 down and 5761 / 800 = 7 across: factor 5, so 1333 × 1000
    // at 293, 40.
    const int factor =
        static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(h / pc::kScreenHeight, across)));
    const int rw = integer_width(factor), rh = factor * pc::kScreenHeight;
    return {(w - rw) / 2, (h - rh) / 2, rw, rh};
}

}  // namespace host

namespace host {

namespace {

bool holds(const Rect& r, int64_t x, int64_t y) {
    // The right and bottom edges lie outside, so a centre on the seam of two adjoining displays
    // belongs to one of them.
    return x >= r.x && y >= r.y && x < int64_t{r.x} + r.w && y < int64_t{r.y} + r.h;
}

// `v` moved into lo .. hi, lo winning when they cross (the frame's top left stays visible).
int64_t hold_between(int64_t v, int64_t lo, int64_t hi) {
    return std::max(lo, std::min(v, hi));
}

}  // namespace

Rect place_window(Size size, std::optional<Point> at, const Borders& frame,
                  const std::vector<Rect>& usable, bool keep_4_3) {
    const int w = std::max(size.w, kMinimumWindow.w), h = std::max(size.h, kMinimumWindow.h);
    if (usable.empty()) return {at ? at->x : 0, at ? at->y : 0, w, h};
    const Borders b{std::max(frame.top, 0), std::max(frame.left, 0), std::max(frame.bottom, 0),
                    std::max(frame.right, 0)};
    size_t display = 0;
    bool kept = false;
    if (at) {
        const int64_t cx = int64_t{at->x} + w / 2, cy = int64_t{at->y} + h / 2;
        for (size_t i = 0; i < usable.size() && !kept; ++i) {
            if (holds(usable[i], cx, cy)) {
                display = i;
                kept = true;
            }
        }
    }
    const Rect& u = usable[display];
    // The largest client area whose frame fits.
    const int room_w = u.w - b.left - b.right, room_h = u.h - b.top - b.bottom;
    Size fit{w, h};
    // 1600 × 1200 keeping 4:3 on a 1920 × 1040 area, with borders of 30 on top and 1 elsewhere,
    // has room for 1918 × 1009 and becomes 1345 × 1009, placed at 287, 30.
    if (w > room_w || h > room_h) {
        fit = keep_4_3 ? fit_inside_4_3(room_w, room_h)
                       : Size{std::max(kMinimumWindow.w, std::min(w, room_w)),
                              std::max(kMinimumWindow.h, std::min(h, room_h))};
    }
    const int64_t frame_w = int64_t{fit.w} + b.left + b.right;
    const int64_t frame_h = int64_t{fit.h} + b.top + b.bottom;
    int64_t left = 0, top = 0;  // the frame's top left
    if (kept) {
        left = int64_t{at->x} - b.left;
        top = int64_t{at->y} - b.top;
    } else {
        left = u.x + (u.w - frame_w) / 2;
        top = u.y + (u.h - frame_h) / 2;
    }
    left = hold_between(left, u.x, u.x + u.w - frame_w);
    top = hold_between(top, u.y, u.y + u.h - frame_h);
    return {static_cast<int>(left + b.left), static_cast<int>(top + b.top), fit.w, fit.h};
}

}  // namespace host

#include "host/sdl2/window_geometry.h"

#include <algorithm>
#include <cmath>

#include "host/sdl2/frame_conversion.h"

namespace pc {

Rect letterbox_4_3(int w, int h) {
    if (w <= 0 || h <= 0) return {0, 0, 0, 0};
    // Wider than 4:3: bars left and right; otherwise bars above and below.
    if (int64_t{w} * 3 > int64_t{h} * 4) {
        const int fit_w = static_cast<int>(int64_t{h} * 4 / 3);
        return {(w - fit_w) / 2, 0, fit_w, h};
    }
    const int fit_h = static_cast<int>(int64_t{w} * 3 / 4);
    return {0, (h - fit_h) / 2, w, fit_h};
}

Size sharp_factors(const Rect& dest) {
    return {std::max(1, (dest.w + kFrameWidth - 1) / kFrameWidth),
            std::max(1, (dest.h + kFrameHeight - 1) / kFrameHeight)};
}

FramePoint frame_point(const Rect& dest, double x, double y) {
    if (dest.w <= 0 || dest.h <= 0) return {0, 0};
    const int fx = static_cast<int>(std::floor((x - dest.x) * kFrameWidth / dest.w));
    const int fy = static_cast<int>(std::floor((y - dest.y) * kFrameHeight / dest.h));
    return {std::clamp(fx, 0, kFrameWidth - 1), std::clamp(fy, 0, kFrameHeight - 1)};
}

Size default_window_size(int usable_w, int usable_h) {
    constexpr Size kChoices[] = {{1600, 1200}, {1280, 960}, {960, 720}};
    for (const Size& s : kChoices) {
        if (s.w <= usable_w && s.h <= usable_h) return s;
    }
    return {640, 480};
}

}  // namespace pc

namespace pc {

Size fit_inside_4_3(int w, int h) {
    const Rect r = letterbox_4_3(std::max(w, kMinimumWindow.w), std::max(h, kMinimumWindow.h));
    return {std::max(r.w, kMinimumWindow.w), std::max(r.h, kMinimumWindow.h)};
}

Rect integer_rect(int w, int h) {
    for (int down = h / kFrameHeight; down >= 1; --down) {
        const int across = std::max(1, static_cast<int>(std::lround(5.0 * down / 6.0)));
        if (across * kFrameWidth <= w) {
            const int rw = across * kFrameWidth, rh = down * kFrameHeight;
            return {(w - rw) / 2, (h - rh) / 2, rw, rh};
        }
    }
    return {(w - kFrameWidth) / 2, (h - kFrameHeight) / 2, kFrameWidth, kFrameHeight};
}

}  // namespace pc

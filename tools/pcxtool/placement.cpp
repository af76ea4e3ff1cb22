// Where a picture goes on the screen (fit.h), apart from pixman's resampling:
// the page places a picture by the same rules and lets the browser resample it.
#include <algorithm>
#include <cmath>

#include "tools/pcxtool/fit.h"

namespace pcxtool {

namespace {

// The screen's shape in display units.
constexpr double kScreenAspect = 4.0 / 3.0;

uint32_t at_least_one(double v) {
    return static_cast<uint32_t>(std::max(1.0, std::round(v)));
}

}  // namespace

bool Placement::identity(uint32_t width, uint32_t height) const {
    constexpr double kEps = 1e-9;
    return dst_w == width && dst_h == height && std::abs(src_x) < kEps && std::abs(src_y) < kEps &&
           std::abs(src_w - width) < kEps && std::abs(src_h - height) < kEps;
}

Placement place(uint32_t width, uint32_t height, uint32_t ppu_x, uint32_t ppu_y, Fit fit) {
    Placement p;
    p.src_w = width, p.src_h = height;
    p.dst_w = kScreenWidth, p.dst_h = kScreenHeight;
    // Shown width over shown height: a pixel is 1/ppu_x wide and 1/ppu_y high.
    const double aspect =
        (static_cast<double>(width) * ppu_y) / (static_cast<double>(height) * ppu_x);
    const double ratio = aspect / kScreenAspect;  // > 1: wider than the screen
    switch (fit) {
        case Fit::Stretch: break;
        case Fit::Keep4x3:
            if (ratio >= 1)
                p.dst_h = std::min(kScreenHeight, at_least_one(kScreenHeight / ratio));
            else
                p.dst_w = std::min(kScreenWidth, at_least_one(kScreenWidth * ratio));
            p.dst_x = (kScreenWidth - p.dst_w) / 2;
            p.dst_y = (kScreenHeight - p.dst_h) / 2;
            break;
        case Fit::Crop:
            if (ratio >= 1)
                p.src_w = width / ratio;
            else
                p.src_h = height * ratio;
            p.src_x = (width - p.src_w) / 2;
            p.src_y = (height - p.src_h) / 2;
            break;
    }
    return p;
}

}  // namespace pcxtool

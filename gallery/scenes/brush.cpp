// The circular brush: the second picture spreads over the first at full speed
// (brush: no retrace wait, so it is there at once), then the first comes back
// over it through the same blocks slowed down, carica then copia, two radii a
// retrace, so the eye can follow them. brush lays its circles in frame pixels,
// which a 4:3 monitor shows a fifth taller than wide; the slowed circles are
// drawn round for the monitor, r across and r × 5/6 down, and go out to the
// corners (radius 210), the frame being copied whole at the end for any pixel
// the scattered blocks left out.
#include <cmath>

#include "gallery/scenes/scenes.h"
#include "gfx/gfx.h"

namespace gallery {

using namespace gfx;

namespace {

constexpr uint32_t kBrushHoldFrames = 105;
constexpr int16_t kSlowRadius = 210, kRadiiPerRetrace = 2;

void slow_round_brush(Stage& s) {
    for (int16_t raggio = 1; raggio <= kSlowRadius && s.next == kStay; ++raggio) {
        for (int16_t i = 0; i < 360; ++i) {
            const auto x = static_cast<int16_t>(std::cos(static_cast<double>(i)) * raggio);
            const auto y = static_cast<int16_t>(std::sin(static_cast<double>(i)) * raggio * 5 / 6);
            carica(static_cast<int16_t>(x + 160), static_cast<int16_t>(y + 100));
            copia(static_cast<int16_t>(x + 160), static_cast<int16_t>(y + 100));
        }
        if (raggio % kRadiiPerRetrace == 0) show_frame(s);
    }
    copyscr(physicalscreen, virtualscreen);
}

}  // namespace

void circular_brush(Stage& s) {
    pcx(kPictureA);
    copyscr(tempscreen, virtualscreen);
    spritebuffer(kPictureB, 0, 0, 0, sheet);
    const far_ptr<uint8_t> pictures[2] = {tempscreen, sheet};
    copyscr(virtualscreen, pictures[0]);
    for (int16_t shown = 0; s.next == kStay; shown = static_cast<int16_t>(1 - shown)) {
        hold(s, kBrushHoldFrames);
        if (s.next != kStay) break;
        // virtualscreen spreads over the video frame.
        copyscr(virtualscreen, pictures[1 - shown]);
        if (shown == 0) {
            brush();
            after(s, 0);
        } else {
            slow_round_brush(s);
        }
    }
}

}  // namespace gallery

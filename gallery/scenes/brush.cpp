// The circular brush: each picture in turn spreads over the other.
#include "gallery/scenes/scenes.h"
#include "gfx/gfx.h"

namespace gallery {

using namespace gfx;

inline constexpr uint32_t kBrushHoldFrames = 105;

void circular_brush(Stage& s) {
    pcx(kPictureA);
    copyscr(tempscreen, virtualscreen);
    spritebuffer(kPictureB, 0, 0, 0, sheet);
    const far_ptr<uint8_t> pictures[2] = {tempscreen, sheet};
    copyscr(virtualscreen, pictures[0]);
    for (int16_t shown = 0; s.next == kStay; shown = static_cast<int16_t>(1 - shown)) {
        hold(s, kBrushHoldFrames);
        if (s.next != kStay) break;
        // brush spreads virtualscreen over the video frame.
        copyscr(virtualscreen, pictures[1 - shown]);
        brush();
        after(s, 0);
    }
}

}  // namespace gallery

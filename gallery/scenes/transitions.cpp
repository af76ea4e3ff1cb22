// Transitions between the two pictures: effect1 closes the first with outlines,
// effect2 pours gold over the second, pixelizza dissolves the first to black,
// and outlines drawn with rettangolo open the first out of the second.
#include "gallery/scenes/transitions.h"

#include "gallery/scenes/scenes.h"
#include "gfx/gfx.h"

namespace gallery {

using namespace gfx;

namespace {

// Shows `picture` for the hold time; false when a key leaves the scene.
bool rest_on(Stage& s, far_ptr<uint8_t> picture) {
    copyscr(virtualscreen, picture);
    hold(s, kTransitionHoldFrames);
    return s.next == kStay;
}

// `picture` opens from the centre inside a gold outline, one outline a retrace.
void open_with_outlines(Stage& s, far_ptr<uint8_t> picture) {
    for (int16_t i = 1; i <= 100; ++i) {
        const auto x0 = static_cast<int16_t>(160 - i * 8 / 5),
                   x1 = static_cast<int16_t>(159 + i * 8 / 5);
        const auto y0 = static_cast<int16_t>(100 - i), y1 = static_cast<int16_t>(99 + i);
        copyimm(virtualscreen, picture, static_cast<int16_t>(x1 - x0 + 1),
                static_cast<int16_t>(y1 - y0 + 1), x0, y0, x0, y0);
        rettangolo(x0, y0, x1, y1, static_cast<int8_t>(kGold));
        ++s.frame;
    }
    take_keys(s);
}

}  // namespace

void transitions(Stage& s) {
    pcx(kPictureA);
    copyscr(tempscreen, virtualscreen);
    spritebuffer(kPictureB, 0, 0, 0, sheet);
    const far_ptr<uint8_t> a = tempscreen, b = sheet;
    while (rest_on(s, a)) {
        effect1(0, kEffect1Step);
        after(s, 100 * (kEffect1Step + 14));  // each outline also waits for a retrace
        if (!rest_on(s, b)) break;
        effect2(static_cast<int8_t>(kGold));
        after(s, 0);
        if (!rest_on(s, a)) break;
        pixelizza(0);
        after(s, 0);
        if (!rest_on(s, b)) break;
        open_with_outlines(s, a);
    }
}

}  // namespace gallery

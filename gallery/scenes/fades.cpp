// Fades: the picture comes up from black with fadein, register 0 flashes white,
// the screen fades out to black and fade_in brings the palette back.
#include "gallery/scenes/fades.h"

#include "gallery/scenes/scenes.h"
#include "gfx/gfx.h"

namespace gallery {

using namespace gfx;

void fades(Stage& s) {
    // fadein fades the registers in over whatever the video frame holds: put
    // the picture there first, unseen while every register is black.
    PAL black[256] = {};
    set_palette(black);
    spritebuffer(kPictureA, 0, 0, 0, physicalscreen);
    draw_caption(s, physicalscreen);
    fadein(kPictureA, kFadeInStep);
    after(s, 256 * kFadeInStep);

    // The picture's palette, read back from the registers, as fade_in's target.
    uint8_t target[768];
    for (int16_t i = 0; i < 256; ++i) {
        int8_t r, g, b;
        read_pal(static_cast<int8_t>(i), &r, &g, &b);
        target[3 * i] = static_cast<uint8_t>(r << 2);
        target[3 * i + 1] = static_cast<uint8_t>(g << 2);
        target[3 * i + 2] = static_cast<uint8_t>(b << 2);
    }
    hold(s, kHoldFrames);
    while (s.next == kStay) {
        white(kWhiteStep);
        after(s, 128 * kWhiteStep);
        hold(s, kHoldFrames / 2);
        if (s.next != kStay) break;
        fade_out(kFadeOutStep);
        after(s, 64 * kFadeOutStep);
        hold(s, kHoldFrames / 2);
        if (s.next != kStay) break;
        uint8_t working[768] = {};
        fade_in(target, working, kFadeInStep);
        after(s, 256 * kFadeInStep);
        hold(s, kHoldFrames);
    }
}

}  // namespace gallery

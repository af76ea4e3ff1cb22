// Sprites: clownfish swimming over the sea floor in a gold frame, bouncing off
// and clipped at all four edges, mirrored when they swim left, above the
// stones of a sunken wall that slide past as if the shoal swam along it.
#include "gallery/scenes/sprites.h"

#include "gallery/scenes/scenes.h"
#include "gfx/gfx.h"

namespace gallery {

using namespace gfx;

void sprites(Stage& s) {
    // The background: the sea with the frame laid over it (pcxtrasp shows it).
    pcx(kPictureC);
    pcxtrasp(kFrameOverlay, 0);
    copyscr(tempscreen, virtualscreen);
    // The sprites, drawn once into the sheet; they share the picture's palette.
    clrscreen(sheet);
    spritebuffer(kFish, 0, 0, 0, sheet);
    spritebuffer(kBrick, kBrickX, 0, 0, sheet);

    while (s.next == kStay) {
        copyscr(virtualscreen, tempscreen);
        // The bricks slide left a pixel a frame, the first one cut by the left edge.
        const auto shift = static_cast<int16_t>(s.frame % kBrickSize);
        for (int16_t x = static_cast<int16_t>(-shift); x < 320;
             x = static_cast<int16_t>(x + kBrickSize)) {
            copyimm(virtualscreen, sheet, kBrickSize, kBrickSize, kBrickX, 0, x, kBrickRow);
        }
        for (const Swimmer& f : kSwimmers) {
            const Bounce bx = bounce(f.x0, f.vx, s.frame, kSwimLeft, kSwimRight);
            const Bounce by = bounce(f.y0, f.vy, s.frame, kSwimTop, kSwimBottom);
            if (bx.forward) {
                copyimmtrasp(virtualscreen, sheet, kFishW, kFishH, 0, 0, bx.at, by.at, kSpriteKey);
            } else {
                copyimmtraspflip(virtualscreen, sheet, kFishW, kFishH, 0, 0, bx.at, by.at,
                                 kSpriteKey);
            }
        }
        show(s);
    }
}

}  // namespace gallery

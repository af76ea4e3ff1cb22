// Sprites: fish swimming over a framed picture, bouncing off and clipped at all
// four edges, mirrored when they swim left, above a scrolling row of bricks.
#include "gallery/scenes/motion.h"
#include "gallery/scenes/scenes.h"
#include "gfx/gfx.h"

namespace gallery {

using namespace gfx;

namespace {

constexpr int16_t kFishW = 23, kFishH = 15;  // pesce.pcx, at column 0 of the sheet
constexpr int16_t kBrickX = 32, kBrickSize = 16;
constexpr int16_t kBrickRow = 176;

struct Swimmer {
    int16_t x0, y0, vx, vy;
};
// Each swims past every edge: the turning points lie beyond the screen.
constexpr Swimmer kSwimmers[] = {
    {0, 20, 3, 1}, {150, 90, 2, 2}, {300, 150, 4, 1}, {60, 5, 1, 3}, {220, 60, 5, 2},
};

}  // namespace

void sprites(Stage& s) {
    // The background: the picture with the frame laid over it (pcxtrasp shows it).
    pcx(kPictureA);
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
        for (int16_t x = static_cast<int16_t>(-shift); x < 320; x = static_cast<int16_t>(x + kBrickSize)) {
            copyimm(virtualscreen, sheet, kBrickSize, kBrickSize, kBrickX, 0, x, kBrickRow);
        }
        for (const Swimmer& f : kSwimmers) {
            const Bounce bx = bounce(f.x0, f.vx, s.frame, -12, 310);
            const Bounce by = bounce(f.y0, f.vy, s.frame, -8, 192);
            if (bx.forward) {
                copyimmtrasp(virtualscreen, sheet, kFishW, kFishH, 0, 0, bx.at, by.at, kSpriteKey);
            } else {
                copyimmtraspflip(virtualscreen, sheet, kFishW, kFishH, 0, 0, bx.at, by.at, kSpriteKey);
            }
        }
        show(s);
    }
}

}  // namespace gallery

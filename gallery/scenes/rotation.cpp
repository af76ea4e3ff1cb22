// Rotation and zoom: the picture turns and breathes on its own until an arrow
// key takes over (Left and Right turn, Up and Down zoom); A gives it back.
#include "gallery/scenes/rotation.h"

#include "gallery/scenes/scenes.h"
#include "gfx/gfx.h"

namespace gallery {

using namespace gfx;

void rotation(Stage& s) {
    pcx(kPictureA);
    copyscr(tempscreen, virtualscreen);
    InitTables();
    bool by_hand = false;
    int16_t angle = 0, scale = 63;
    while (s.next == kStay) {
        if (!by_hand) {
            angle = auto_angle(s.frame);
            scale = auto_scale(s.frame);
        }
        // Pixels whose source lies outside the picture keep what they held: start from black.
        clrscreen(virtualscreen);
        RotateFullScreenImage(tempscreen, virtualscreen, angle, scale);
        const int16_t key = show(s);
        if (key == kKeyLeft || key == kKeyRight || key == kKeyUp || key == kKeyDown) by_hand = true;
        if (key == kKeyLeft) angle = static_cast<int16_t>((angle + 252) % 256);
        if (key == kKeyRight) angle = static_cast<int16_t>((angle + 4) % 256);
        if (key == kKeyUp && scale > 4) scale = static_cast<int16_t>(scale - 4);
        if (key == kKeyDown && scale < 1005) scale = static_cast<int16_t>(scale + 4);
        if (key == 'a' || key == 'A') by_hand = false;
    }
}

}  // namespace gallery

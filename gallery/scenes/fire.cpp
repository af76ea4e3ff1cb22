// Fire: heat rising through the off-screen buffer. H switches between the low
// and the high fire; Up and Down change FIRE_HEIGHT.
#include "gallery/scenes/fire.h"

#include <cstdio>

#include "gallery/scenes/scenes.h"
#include "gfx/gfx.h"

namespace gallery {

using namespace gfx;

namespace {

void name_height(const Stage& s, bool high) {
    char title[160];
    std::snprintf(title, sizeof title, "Gallery - %d/%d %s - %s flames, height %d - %s",
                  s.index + 1, kSceneCount, s.name, high ? "high" : "low", FIRE_HEIGHT, s.keys);
    dos::set_title(title);
}

}  // namespace

void fire(Stage& s) {
    const int8_t kept_height = FIRE_HEIGHT;
    generate_fire_palette(firepal);
    set_palette(firepal);
    // The fire field: the screen and the two seed rows below it, cold.
    dos::far_fill(virtualscreen, 0, kFireFieldBytes);
    bool high = false;
    while (s.next == kStay) {
        update_last_lines();
        if (high) {
            move_firealto();
        } else {
            move_firebasso();
        }
        const int16_t key = show(s);
        if (key == 'h' || key == 'H') high = !high;
        if (key == kKeyUp && FIRE_HEIGHT < kFireHeightMax) ++FIRE_HEIGHT;
        if (key == kKeyDown && FIRE_HEIGHT > kFireHeightMin) --FIRE_HEIGHT;
        if (key != 0) name_height(s, high);
    }
    FIRE_HEIGHT = kept_height;
}

}  // namespace gallery

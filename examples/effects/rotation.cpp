// Rotation and zoom: the picture in tempscreen turned a step and scaled each
// refresh into virtualscreen, which is cleared first (pixels whose source
// falls outside the picture keep what was there), then shown. Esc leaves.
#include "gfx/gfx.h"
#include "host/launch/run_program.h"
#include "scene.h"

namespace {

int16_t rotation() {
    using namespace gfx;
    if (create_screen(2) != 0) return 1;
    set_vga_mode();
    PAL pal[256];
    scene::make_palette(pal);
    set_palette(pal);
    scene::draw(tempscreen);
    InitTables();
    int16_t angle = 0;
    int16_t scale = 63, step = 2;  // 63 is the picture's own size; larger scales shrink it
    do {
        clrscreen(virtualscreen);
        RotateFullScreenImage(tempscreen, virtualscreen, angle, scale);
        wait_retrace();
        copyscr(physicalscreen, virtualscreen);
        angle = static_cast<int16_t>(angle + 2);
        scale = static_cast<int16_t>(scale + step);
        if (scale >= 120 || scale <= 40) step = static_cast<int16_t>(-step);
    } while (dos::inp(0x60) != 1);
    set_text_mode();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return host::run_program(argc, argv, {"rotation", "Rotation", "Rotation and zoom: Esc ends"},
                             rotation);
}

// A fire in a window: the engine's palette, its seed rows and one pass a
// refresh, copied to the screen after each retrace. Esc leaves.
#include "gfx/gfx.h"
#include "host/launch/run_program.h"

namespace {

int16_t fire() {
    using namespace gfx;
    if (create_screen(1) != 0) return 1;
    set_vga_mode();
    PAL palette[256];
    generate_fire_palette(palette);
    set_palette(palette);
    clrscreen(virtualscreen);
    do {
        update_last_lines();
        move_firebasso();
        wait_retrace();
        copyscr(physicalscreen, virtualscreen);
    } while (dos::inp(0x60) != 1);
    set_text_mode();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return host::run_program(argc, argv, {"fire", "Fire", "A fire: Esc ends"}, fire);
}

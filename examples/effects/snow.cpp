// Snow falling over the picture: neve draws into virtualscreen and never
// erases, so each refresh the program lays the background afresh, lets the
// snow fall one step and shows the buffer. Esc leaves.
#include "gfx/gfx.h"
#include "host/launch/run_program.h"
#include "scene.h"

namespace {

int16_t snow() {
    using namespace gfx;
    if (create_screen(2) != 0) return 1;  // tempscreen keeps the background
    set_vga_mode();
    PAL pal[256];
    scene::make_palette(pal);
    set_palette(pal);
    scene::draw(tempscreen);
    neve();  // the first call fills the records and draws nothing
    do {
        copyscr(virtualscreen, tempscreen);
        neve();
        wait_retrace();
        copyscr(physicalscreen, virtualscreen);
    } while (dos::inp(0x60) != 1);
    set_text_mode();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return host::run_program(argc, argv, {"snow", "Snow", "Snow over a picture: Esc ends"}, snow);
}

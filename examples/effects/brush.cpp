// The circular brush: the picture in virtualscreen spread onto a black frame
// in blocks along circles of growing radius. brush() runs the whole transition
// without a pause; so that it can be watched, this program moves the same
// blocks with carica, copia and brush_block and waits for a retrace every four
// radii. Esc leaves.
#include "gfx/gfx.h"
#include "host/launch/run_program.h"
#include "scene.h"

namespace {

int16_t brush_example() {
    using namespace gfx;
    if (create_screen(1) != 0) return 1;
    set_vga_mode();
    PAL pal[256];
    scene::make_palette(pal);
    set_palette(pal);
    scene::draw(virtualscreen);
    clrscreen(physicalscreen);
    for (int16_t raggio = 1; raggio < 180; ++raggio) {
        for (int16_t i = 0; i < 360; ++i) {
            const brush_position block = brush_block(raggio, i);
            carica(block.x, block.y);
            copia(block.x, block.y);
        }
        if (raggio % 4 == 0) wait_retrace();
    }
    // brush() itself: the same transition, all at once.
    clrscreen(physicalscreen);
    wait_retrace();
    brush();
    while (dos::inp(0x60) != 1) wait_retrace();
    set_text_mode();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return host::run_program(argc, argv, {"brush", "Brush", "The circular brush: Esc ends"},
                             brush_example);
}

// Screen transitions: outlines drawn one by one with rettangolo, then the
// picture closed by effect1's hundred outlines from the edge inwards. effect2
// and pixelizza follow; they wait for nothing, so on this machine they finish
// between two refreshes and the frame shows only their result. Esc leaves.
#include "gfx/gfx.h"
#include "host/launch/run_program.h"
#include "scene.h"

namespace {

int16_t transitions() {
    using namespace gfx;
    if (create_screen(1) != 0) return 1;
    set_vga_mode();
    PAL pal[256];
    scene::make_palette(pal);
    set_palette(pal);
    scene::draw(virtualscreen);
    copyscr(physicalscreen, virtualscreen);
    // Each outline shows the whole of virtualscreen after a retrace.
    for (int16_t i = 0; i < 12; ++i)
        rettangolo(static_cast<int16_t>(20 + 6 * i), static_cast<int16_t>(12 + 4 * i),
                   static_cast<int16_t>(299 - 6 * i), static_cast<int16_t>(187 - 4 * i),
                   static_cast<int8_t>(141 + i));
    effect1(static_cast<int8_t>(1), 12);
    effect2(static_cast<int8_t>(170));
    wait_retrace();
    pixelizza(static_cast<int8_t>(107));
    while (dos::inp(0x60) != 1) wait_retrace();
    set_text_mode();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return host::run_program(
        argc, argv, {"transitions", "Transitions", "Screen transitions: Esc ends"}, transitions);
}

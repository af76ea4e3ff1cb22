// Colour registers: the sky's hundred registers turned by one every refresh,
// so its bands climb while not a pixel changes, and the sun's glow pulsing
// through a single register. Esc leaves.
#include "gfx/gfx.h"
#include "host/launch/run_program.h"
#include "scene.h"

namespace {

int16_t palette() {
    using namespace gfx;
    if (create_screen(1) != 0) return 1;
    set_vga_mode();
    PAL pal[256];
    scene::make_palette(pal);
    set_palette(pal);
    scene::draw(physicalscreen);
    int16_t frame = 0;
    do {
        const PAL first = pal[1];
        for (int16_t i = 1; i < 100; ++i) pal[i] = pal[i + 1];
        pal[100] = first;
        wait_retrace();
        set_palette(pal);
        // One register alone: the sun's centre, brighter and darker in turn.
        const int16_t glow = static_cast<int16_t>(frame % 40 < 20 ? frame % 40 : 40 - frame % 40);
        change_pal(static_cast<int8_t>(141), 63, static_cast<int8_t>(43 + glow),
                   static_cast<int8_t>(glow * 3));
        ++frame;
    } while (dos::inp(0x60) != 1);
    set_text_mode();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return host::run_program(argc, argv, {"palette", "Palette", "Colour registers: Esc ends"},
                             palette);
}

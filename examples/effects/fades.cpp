// Palette fades: the picture drawn with every register black, its palette
// faded in, register 0 flashed to white and back, then everything faded to
// black. Esc leaves.
#include "gfx/gfx.h"
#include "host/launch/run_program.h"
#include "scene.h"

namespace {

int16_t fades() {
    using namespace gfx;
    if (create_screen(1) != 0) return 1;
    set_vga_mode();
    PAL pal[256];
    scene::make_palette(pal);
    // fade_in works on palette buffers, 8 bits a channel as in a PCX file.
    uint8_t target[768], working[768] = {};
    for (int16_t i = 0; i < 256; ++i) {
        target[3 * i] = static_cast<uint8_t>(pal[i].r * 4);
        target[3 * i + 1] = static_cast<uint8_t>(pal[i].g * 4);
        target[3 * i + 2] = static_cast<uint8_t>(pal[i].b * 4);
    }
    set_pal(working);  // every register black
    scene::draw(physicalscreen);
    for (uint16_t x = 0; x < 320; ++x) putpixel(x, 199, 0, physicalscreen);  // a row of colour 0
    fade_in(target, working, 1);
    white(2);
    fade_out(8);
    while (dos::inp(0x60) != 1) wait_retrace();
    set_text_mode();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return host::run_program(argc, argv, {"fades", "Fades", "Palette fades: Esc ends"}, fades);
}

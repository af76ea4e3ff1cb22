// Rectangular copies: a fish drawn once into tempscreen, then each refresh the
// background copied whole into virtualscreen and three fish laid over it: a
// plain copy (its box and all), one without its transparent colour, and one
// mirrored, swimming the other way. They swim out at the edges, where the
// copies clip. Esc leaves.
#include "gfx/gfx.h"
#include "host/launch/run_program.h"
#include "scene.h"

namespace {

constexpr int16_t kW = 48, kH = 24;  // the fish's box
constexpr int8_t kClear = 0;         // its transparent colour

void draw_fish(dos::far_ptr<int8_t> sprite) {
    gfx::clrscreen(sprite);
    for (int16_t y = 0; y < kH; ++y)
        for (int16_t x = 0; x < kW; ++x) {
            const int16_t bx = static_cast<int16_t>(x - 20), by = static_cast<int16_t>(y - 12);
            const bool body = bx * bx + 4 * by * by <= 400;  // an oval 40 wide, 20 high
            const bool tail = x >= 36 && by <= x - 36 && -by <= x - 36;
            const bool eye = x >= 8 && x <= 9 && y >= 9 && y <= 10;
            int8_t colour = kClear;
            if (body || tail) colour = static_cast<int8_t>(141 + (x + y) % 12);
            if (eye) colour = 1;
            gfx::putpixel(static_cast<uint16_t>(x), static_cast<uint16_t>(y), colour, sprite);
        }
}

int16_t copies() {
    using namespace gfx;
    if (create_screen(2) != 0) return 1;  // tempscreen holds the fish
    set_vga_mode();
    PAL pal[256];
    scene::make_palette(pal);
    set_palette(pal);
    const dos::far_ptr<int8_t> background(dos::farmalloc(64000));
    if (!background) return 1;
    scene::draw(background);
    draw_fish(tempscreen);
    int16_t t = 0;
    do {
        copyscr(virtualscreen, background);
        const int16_t x = static_cast<int16_t>(t * 3 % 400 - 60);
        copyimm(virtualscreen, tempscreen, kW, kH, 0, 0, x, 30);
        copyimmtrasp(virtualscreen, tempscreen, kW, kH, 0, 0, static_cast<int16_t>(x + 40), 90,
                     kClear);
        copyimmtraspflip(virtualscreen, tempscreen, kW, kH, 0, 0, static_cast<int16_t>(300 - x),
                         140, kClear);
        wait_retrace();
        copyscr(physicalscreen, virtualscreen);
        ++t;
    } while (dos::inp(0x60) != 1);
    set_text_mode();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return host::run_program(argc, argv, {"copies", "Copies", "Rectangular copies: Esc ends"},
                             copies);
}

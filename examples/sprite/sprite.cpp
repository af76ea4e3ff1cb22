// A sprite over a picture: a ball drawn once into a buffer of its own, moved
// with the engine's transparent copy over a background, double-buffered
// through virtualscreen, bouncing off the edges. Esc leaves.
#include "gfx/gfx.h"
#include "host/launch/run_program.h"

namespace {

constexpr int16_t kSize = 31;  // an odd width, as sprites often have
constexpr int8_t kClear = 5;   // the sprite's transparent colour

void draw_background(dos::far_ptr<int8_t> screen) {
    for (uint16_t y = 0; y < 200; ++y)
        for (uint16_t x = 0; x < 320; ++x)
            gfx::putpixel(x, y, static_cast<int8_t>(16 + (x / 20 + y / 20) % 2 * 8 + y / 25),
                          screen);
}

void draw_ball(dos::far_ptr<int8_t> sprite) {
    gfx::clrscreen(sprite);
    for (int16_t y = 0; y < kSize; ++y)
        for (int16_t x = 0; x < kSize; ++x) {
            const int16_t dx = static_cast<int16_t>(x - kSize / 2),
                          dy = static_cast<int16_t>(y - kSize / 2);
            const bool inside = dx * dx + dy * dy <= (kSize / 2) * (kSize / 2);
            gfx::putpixel(static_cast<uint16_t>(x), static_cast<uint16_t>(y),
                          inside ? static_cast<int8_t>(40 + (dx + dy + 30) / 8) : kClear, sprite);
        }
}

int16_t sprite() {
    using namespace gfx;
    if (create_screen(2) != 0)
        return 1;  // virtualscreen: the frame being built; tempscreen: the sprite
    set_vga_mode();
    dos::far_ptr<int8_t> background = dos::far_ptr<int8_t>(dos::farmalloc(64000));
    if (background == dos::far_ptr<int8_t>{}) return 1;
    draw_background(background);
    draw_ball(tempscreen);
    int16_t x = 10, y = 20, dx = 2, dy = 1;
    do {
        copyscr(virtualscreen, background);
        copyimmtrasp(virtualscreen, tempscreen, kSize, kSize, 0, 0, x, y, kClear);
        wait_retrace();
        copyscr(physicalscreen, virtualscreen);
        x = static_cast<int16_t>(x + dx);
        y = static_cast<int16_t>(y + dy);
        if (x <= -kSize / 2 || x >= 320 - kSize / 2) dx = static_cast<int16_t>(-dx);
        if (y <= -kSize / 2 || y >= 200 - kSize / 2) dy = static_cast<int16_t>(-dy);
    } while (dos::inp(0x60) != 1);
    set_text_mode();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return host::run_program(argc, argv, {"sprite", "Sprite", "A sprite over a picture: Esc ends"},
                             sprite);
}

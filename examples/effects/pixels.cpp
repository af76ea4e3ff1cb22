// Screen buffers and pixels: the picture drawn pixel by pixel into the video
// frame, five rows a refresh; then its mirror image, read back from the frame
// into an off-screen buffer, copied to the frame at once. Esc leaves.
#include "gfx/gfx.h"
#include "host/launch/run_program.h"
#include "scene.h"

namespace {

int16_t pixels() {
    using namespace gfx;
    if (create_screen(1) != 0) return 1;
    set_vga_mode();
    PAL palette[256];
    scene::make_palette(palette);
    set_palette(palette);
    clrscreen(physicalscreen);
    for (uint16_t y = 0; y < 200; ++y) {
        for (uint16_t x = 0; x < 320; ++x)
            putpixel(x, y, scene::colour_at(static_cast<int16_t>(x), static_cast<int16_t>(y)),
                     physicalscreen);
        if (y % 5 == 4) wait_retrace();
    }
    // read_pixel reads the frame, whatever buffer is drawn into: here the
    // mirror image is built in virtualscreen, then shown at once.
    for (uint16_t y = 0; y < 200; ++y)
        for (uint16_t x = 0; x < 320; ++x)
            putpixel(x, y, read_pixel(static_cast<int16_t>(319 - x), static_cast<int16_t>(y)),
                     virtualscreen);
    for (int16_t i = 0; i < 20; ++i) wait_retrace();
    copyscr(physicalscreen, virtualscreen);
    while (dos::inp(0x60) != 1) wait_retrace();
    set_text_mode();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return host::run_program(argc, argv,
                             {"pixels", "Pixels", "Pixels and screen buffers: Esc ends"}, pixels);
}

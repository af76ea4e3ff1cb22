// A small program for diff's tests: a dot that steps along a row once a
// refresh, over sixteen colours of its own. Built as it is and with a fault
// planted from frame PROBE_FROM on: PROBE_PIXEL, one more pixel in another
// colour; PROBE_COLOUR, colour register 7 a little redder. Before it, two
// lines of text, the second 30 ms after the first (PROBE_TEXT:
// another second line). Esc or frame 300 ends it.
#include "gfx/gfx.h"
#include "host/launch/run_program.h"

namespace {

int16_t probe() {
    using namespace gfx;
    dos::puts("diff probe");
    dos::delay(30);
#if defined(PROBE_TEXT)
    dos::puts("a line of its own");
#else
    dos::puts("a line");
#endif
    dos::delay(30);
    if (create_screen(1) != 0) return 1;  // (it points physicalscreen at the frame)
    set_vga_mode();
    for (int16_t i = 0; i < 16; ++i)
        change_pal(int8_t(i), int8_t(i * 4), int8_t(63 - i * 4), int8_t(i * 2));
    for (uint16_t frame = 1; frame <= 300 && dos::inp(0x60) != 1; ++frame) {
        putpixel(uint16_t(frame % 320), 100, int8_t(1 + frame % 15), physicalscreen);
#if defined(PROBE_PIXEL)
        if (frame >= PROBE_FROM) putpixel(PROBE_PIXEL_X, PROBE_PIXEL_Y, 9, physicalscreen);
#elif defined(PROBE_COLOUR)
        if (frame == PROBE_FROM) change_pal(7, 30, 35, 14);
#endif
        wait_retrace();
    }
    set_text_mode();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return host::run_program(argc, argv, {"diff_probe", "Diff probe", "A dot a refresh"}, probe);
}

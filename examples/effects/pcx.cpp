// PCX pictures: the wave demo's picture loaded into the off-screen buffer with
// its palette, its size read from its header, and the buffer shown after a
// retrace. Run it from a folder that holds classifi.pcx. Esc leaves.
#include "gfx/gfx.h"
#include "host/launch/run_program.h"

namespace {

int16_t picture() {
    using namespace gfx;
    if (create_screen(1) != 0) return 1;
    set_vga_mode();
    if (pcx("classifi.pcx") != 1) {
        set_text_mode();
        return 1;
    }
    read_header("classifi.pcx");
    dos::printf("classifi.pcx: %u x %u\n", width, height);
    wait_retrace();
    copyscr(physicalscreen, virtualscreen);
    while (dos::inp(0x60) != 1) wait_retrace();
    set_text_mode();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return host::run_program(argc, argv, {"pcx", "PCX", "A PCX picture: Esc ends"}, picture);
}

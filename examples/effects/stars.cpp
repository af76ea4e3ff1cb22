// A star field: the first call of stelle fills the 900 records, each later
// one moves every star left by its speed on the video frame, erasing it where
// it was. One step a refresh. Esc leaves.
#include "gfx/gfx.h"
#include "host/launch/run_program.h"

namespace {

int16_t stars() {
    using namespace gfx;
    if (create_screen(1) != 0) return 1;
    set_vga_mode();
    clrscreen(physicalscreen);
    do {
        stelle();
        wait_retrace();
    } while (dos::inp(0x60) != 1);
    set_text_mode();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return host::run_program(argc, argv, {"stars", "Stars", "A star field: Esc ends"}, stars);
}

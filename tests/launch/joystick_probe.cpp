// A small program for the joystick's test: once a refresh, for 4 refreshes,
// it prints what a game would read of the game port, through the port (its
// buttons, and its first stick's x by counting reads while the axis times)
// and through interrupt 15h AH=84h (buttons; the four positions).
#include <cstdint>

#include "host/launch/run_program.h"
#include "pc/dos.h"

namespace {

int probe() {
    for (int refresh = 0; refresh < 4; ++refresh) {
        (void)dos::kbhit();  // the input due is taken, as a game's loop takes it
        dos::outp(0x201, 0);
        uint16_t count = 0;
        while ((dos::inp(0x201) & 1) != 0 && count < 5000) ++count;
        const unsigned port = dos::inp(0x201) >> 4;
        dos::REGS r{};
        r.ax = 0x8400;
        dos::int86(0x15, r);
        const unsigned bios = (r.ax & 0xF0) >> 4;
        r = {};
        r.ax = 0x8400;
        r.dx = 1;
        dos::int86(0x15, r);
        dos::printf("buttons %X %X count %u at %u %u %u %u\n", port, bios, count, r.ax, r.bx, r.cx,
                    r.dx);
        dos::delay(15);  // past the next refresh: the script's next step
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return host::run_program(argc, argv, {"joystick_probe", "Joystick probe", "The game port read"},
                             probe);
}

// A program for the recordings' sync check: for an hour of machine time it
// shows a frame each refresh, and at the refreshes of kBeeps a white square
// appears with a 1 kHz beep on the speaker that lasts kBeepRefreshes; both go
// at the retrace that shows the square. Its frames and its sound, read back
// from the recording, must agree for the whole hour (av_sync_test.cpp).
#include "gfx/gfx.h"
#include "host/launch/run_program.h"
#include "pc/dos.h"
#include "tests/capture/beeps_for_an_hour.h"

namespace {

void square(int8_t colour) {
    for (uint16_t y = 0; y < 32; ++y)
        for (uint16_t x = 0; x < 32; ++x) gfx::putpixel(x, y, colour, gfx::physicalscreen);
}

void speaker(bool on) {
    if (on) {
        dos::outp(0x43, 0xB6);
        dos::outp(0x42, static_cast<uint8_t>(beeps::kDivisor));
        dos::outp(0x42, static_cast<uint8_t>(beeps::kDivisor >> 8));
    }
    const uint8_t gate = static_cast<uint8_t>(dos::inp(0x61));
    dos::outp(0x61, static_cast<uint8_t>(on ? gate | 3 : gate & ~3));
}

int16_t run() {
    gfx::set_vga_mode();
    gfx::create_screen(0);
    size_t next = 0;
    for (uint32_t refresh = 0; refresh < beeps::kRefreshes; ++refresh) {
        const bool starts = next < beeps::kBeeps.size() && refresh == beeps::kBeeps[next];
        const bool ends = next > 0 && refresh == beeps::kBeeps[next - 1] + beeps::kBeepRefreshes;
        if (starts) square(15);
        if (ends) square(0);
        gfx::wait_retrace();  // the square shown as this retrace begins
        if (starts) speaker(true), ++next;
        if (ends) speaker(false);
    }
    gfx::set_text_mode();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return host::run_program(argc, argv, {"beeps_for_an_hour", "Beeps", "Beeps for an hour"}, run);
}

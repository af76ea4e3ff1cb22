// pc_showcase: colour bars in mode 13h that answer the keyboard.
//
// Prints a line and waits for a key on the terminal, then shows eight bars of
// sixteen shades each (palette 0..127, loaded through the DAC ports) above a
// strip of eight cells showing the last key code in binary, white for a 1.
// Each key moves the bars one place to the left; a key without ASCII shows its
// scan code. Esc, or closing the window, goes back to text mode and exits 0.
// The window test rebuilds this frame independently, so keep the two in step.
#include "host/launch/run_program.h"
#include "pc/dos.h"

namespace {

constexpr int kBars = 8;
constexpr int kBarWidth = 40;
constexpr int kShades = 16;
constexpr int kBarRows = 184;  // the code strip takes the last 16 rows
constexpr uint8_t kBitClear = 254;
constexpr uint8_t kBitSet = 255;

void load_palette() {
    dos::outp(0x3C8, 0);
    for (int i = 0; i < kBars * kShades; ++i) {
        const int bar = i / kShades;
        const auto on = static_cast<uint8_t>(i % kShades * 4 + 3);
        const uint8_t off = bar == 0 ? on / 2 : 0;  // bar 0 is a grey ramp
        dos::outp(0x3C9, (bar & 1) ? on : off);
        dos::outp(0x3C9, (bar & 2) ? on : off);
        dos::outp(0x3C9, (bar & 4) ? on : off);
    }
    dos::outp(0x3C8, kBitClear);
    for (const uint8_t level : {10, 10, 10, 63, 63, 63}) dos::outp(0x3C9, level);
}

void draw(int shift, uint8_t code) {
    uint8_t row[320];
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const int cell = x / kBarWidth;
            if (y < kBarRows) {
                row[x] =
                    static_cast<uint8_t>((cell + shift) % kBars * kShades + y * kShades / kBarRows);
            } else {
                row[x] = (code >> (7 - cell)) & 1 ? kBitSet : kBitClear;
            }
        }
        dos::far_write(dos::video_frame() + static_cast<uint16_t>(y * 320), row, sizeof row);
    }
}

int showcase() {
    dos::printf("pc_showcase: press a key for the colour bars (Esc in the window ends)\n");
    if (dos::getch() < 0) return 1;  // no key will ever come
    dos::REGS regs;
    regs.ax = 0x0013;
    dos::int86(0x10, regs);
    load_palette();
    int shift = 0;
    uint8_t code = 0;
    draw(shift, code);
    // getch shows the frame and sleeps until a key; port 60h tells whether
    // Esc is down already.
    for (int16_t key = dos::getch(); key >= 0 && key != 27; key = dos::getch()) {
        if (key == 0) key = dos::getch();  // no ASCII: the scan code follows
        code = static_cast<uint8_t>(key);
        draw(++shift, code);
        if (dos::inp(0x60) == 0x01) break;
    }
    regs.ax = 0x0003;
    dos::int86(0x10, regs);
    dos::printf("pc_showcase: done\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const host::ProgramInfo info{"pc_showcase", "PC showcase",
                                 "Colour bars of the emulated PC that answer the keyboard."};
    return host::run_program(argc, argv, info, showcase);
}

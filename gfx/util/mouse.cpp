#include "gfx/util/mouse.h"

#include "pc/dos.h"

namespace gfx {

namespace {

constexpr uint8_t kMouseInterrupt = 0x33;

// Function number in AX, arguments in CX and DX; what comes back is in regs.
dos::REGS driver(uint16_t function, int16_t cx = 0, int16_t dx = 0) {
    dos::REGS regs;
    regs.ax = function;
    regs.cx = static_cast<uint16_t>(cx);
    regs.dx = static_cast<uint16_t>(dx);
    dos::int86(kMouseInterrupt, regs);
    return regs;
}

}  // namespace

int16_t load_mouse() {
    int16_t stato = 0;
    // A missing driver leaves AX as it was: 0.
    if (driver(0x00).ax == 0xFFFF) stato = 1;
    return stato;
}

void mouse() {
    driver(0x01);
}

void nomouse() {
    driver(0x02);
}

void set_mouselimits(int16_t xmin, int16_t xmax, int16_t ymin, int16_t ymax) {
    driver(0x07, xmin, xmax);
    driver(0x08, ymin, ymax);
}

void set_mousespeed(int16_t x, int16_t y) {
    driver(0x0F, x, y);
}

}  // namespace gfx

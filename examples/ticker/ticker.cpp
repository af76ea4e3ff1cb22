#include "ticker.h"

#include <cstdio>

#include "pc/dos.h"

namespace ticker {

namespace {

dos::interrupt_handler bios_timer = nullptr;
dos::interrupt_handler bios_keyboard = nullptr;
volatile uint32_t tick_count = 0;
volatile uint8_t scan_code = 0;
// The BIOS's own tick is due every 65536 cycles of the timer's input: the
// cycles of our ticks are added up, and the BIOS's handler called each time
// they pass that, so the time of day keeps its rate.
uint32_t cycles_for_bios = 0;

void timer_tick() {
    tick_count = tick_count + 1;
    cycles_for_bios += kDivisor;
    if (cycles_for_bios >= 0x10000) {
        cycles_for_bios -= 0x10000;
        bios_timer();  // chains: the BIOS counts its tick and ends the interrupt
    } else {
        dos::outp(0x20, 0x20);  // the end of the interrupt, ours to send
    }
}

void keyboard_byte() {
    scan_code = dos::inp(0x60);
    bios_keyboard();
}

void set_timer(uint16_t divisor) {
    dos::disable();
    dos::outp(0x43, 0x36);  // channel 0, low then high byte, mode 3
    dos::outp(0x40, static_cast<uint8_t>(divisor));
    dos::outp(0x40, static_cast<uint8_t>(divisor >> 8));
    dos::enable();
}

void bios_video(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    dos::REGS r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    dos::int86(0x10, r);
}

// Text at a row and column of the 40 × 25 cells, through the teletype.
void text_at(uint8_t row, uint8_t column, const char* text, uint8_t colour) {
    bios_video(0x0200, 0, 0, static_cast<uint16_t>(row << 8 | column));
    for (const char* c = text; *c; ++c) {
        bios_video(static_cast<uint16_t>(0x0E00 | static_cast<uint8_t>(*c)), colour);
    }
}

void wait_retrace() {
    while (dos::inp(0x3DA) & 8) {
    }
    while (!(dos::inp(0x3DA) & 8)) {
    }
}

}  // namespace

uint32_t ticks() {
    return tick_count;
}
uint8_t last_scan_code() {
    return scan_code;
}

int16_t run() {
    tick_count = 0;
    scan_code = 0;
    cycles_for_bios = 0;
    bios_video(0x0013);
    bios_timer = dos::getvect(0x08);
    bios_keyboard = dos::getvect(0x09);
    dos::setvect(0x08, timer_tick);
    dos::setvect(0x09, keyboard_byte);
    set_timer(kDivisor);
    text_at(1, 1, "Timer at 1 kHz, keyboard hooked", 15);
    text_at(23, 1, "Esc ends", 7);
    while (scan_code != 0x01) {
        wait_retrace();
        char line[48];
        std::snprintf(line, sizeof line, "ticks %9lu", static_cast<unsigned long>(tick_count));
        text_at(5, 1, line, 14);
        std::snprintf(line, sizeof line, "scan code %02Xh", scan_code);
        text_at(7, 1, line, 10);
    }
    set_timer(0);  // 18.2 Hz, as the BIOS had it
    dos::setvect(0x08, bios_timer);
    dos::setvect(0x09, bios_keyboard);
    bios_video(0x0003);
    return 0;
}

}  // namespace ticker

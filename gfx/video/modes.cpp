/*
 * Switches display modes through the BIOS and times the picture by polling the adapter's status
 * port.
 */
#include "gfx/video/video.h"

namespace gfx {

namespace {
constexpr uint16_t kInputStatus = 0x3DA;
constexpr uint8_t kVerticalRetrace = 0x08;

void bios_set_mode(uint8_t mode) {
    dos::REGS r;
    r.ax = mode;  // AH = 00h: set mode
    dos::int86(0x10, r);
}
}  // namespace

void set_vga_mode() {
    bios_set_mode(0x13);
}
void set_text_mode() {
    bios_set_mode(0x03);
}

void wait_retrace() {
    while ((dos::inp(kInputStatus) & kVerticalRetrace) == 0) {
    }
    // Without this second loop, a call made during a retrace would return at once.
    while ((dos::inp(kInputStatus) & kVerticalRetrace) != 0) {
    }
}

}  // namespace gfx

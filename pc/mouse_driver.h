// The mouse driver, reached through interrupt 33h.
//
//   AX=0000h  reset: AX = FFFFh and BX = number of buttons when a mouse is
//             present; AX = 0 when none is. Hides the cursor, centres it and
//             restores the default ranges (0..639 × 0..199) and ratio (8, 16).
//   AX=0001h  show the cursor (a counter: shown when it reaches 0).
//   AX=0002h  hide the cursor (decrements the counter).
//   AX=0003h  BX = buttons (bit 0 left, 1 right, 2 middle), CX = x, DX = y.
//             A button pressed at any time since the previous call reads as
//             pressed, even when it has been released again: a click shorter
//             than the program's polling period reads pressed at the next
//             call and released at the one after, as the keyboard holds a tap.
//   AX=0007h  horizontal range CX..DX (swapped when given reversed).
//   AX=0008h  vertical range CX..DX.
//   AX=000Fh  mickeys per 8 pixels: CX horizontal, DX vertical.
//
// In mode 13h the driver's horizontal coordinates run over 0..639, two per
// pixel, as on the PC. The position follows the host's pointer, which is
// absolute, so the mickey ratio is kept for read-back but does not scale it.
#pragma once

#include <cstdint>

#include "pc/regs.h"

namespace pc {

class MouseDriver {
public:
    void set_present(bool present) { present_ = present; }
    bool present() const { return present_; }
    bool cursor_shown() const { return cursor_counter_ == 0; }

    // Handles one interrupt 33h call; returns true when the cursor's visibility changed.
    bool call(Regs& r);
    // The host's pointer, in frame pixels.
    void pointer(int x, int y, uint8_t buttons);

    int16_t x() const { return x_; }
    int16_t y() const { return y_; }
    int16_t mickeys_x() const { return mickey_x_; }
    int16_t mickeys_y() const { return mickey_y_; }

private:
    void reset();
    void clamp();

    bool present_ = false;
    int cursor_counter_ = -1;  // hidden after reset
    int16_t x_ = 320, y_ = 100;
    int16_t min_x_ = 0, max_x_ = 639, min_y_ = 0, max_y_ = 199;
    int16_t mickey_x_ = 8, mickey_y_ = 16;
    uint8_t buttons_ = 0;
    uint8_t pressed_since_poll_ = 0;  // buttons down at any moment since function 3
};

}  // namespace pc

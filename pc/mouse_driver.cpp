/*
 * Answers interrupt 33h from state that two sides share: pointer() stores the host's position and
 * buttons, and call() reports them to the program and sets the ranges and cursor counter. A new
 * position or range goes through clamp(), which keeps the position inside the program's ranges.
 */
#include "pc/mouse_driver.h"

#include <algorithm>
#include <utility>

namespace pc {

// Leaves `buttons_` alone, so a button held across a reset still reads as pressed at the next
// function 3.
void MouseDriver::reset() {
    cursor_counter_ = -1;
    min_x_ = 0, max_x_ = 639, min_y_ = 0, max_y_ = 199;
    x_ = 320, y_ = 100;
    mickey_x_ = 8, mickey_y_ = 16;
    pressed_since_poll_ = 0;
}

void MouseDriver::clamp() {
    x_ = std::clamp(x_, min_x_, max_x_);
    y_ = std::clamp(y_, min_y_, max_y_);
}

bool MouseDriver::call(Regs& r) {
    // With no mouse the interrupt returns at once and AX keeps its value.
    if (!present_) return false;
    const bool was_shown = cursor_shown();
    switch (r.ax) {
        case 0x0000:
            reset();
            r.ax = 0xFFFF;
            r.bx = 3;
            break;
        case 0x0001:
            // Shows do not add up past 0, but hides do: two hides from 0 give -2 and need two
            // shows.
            if (cursor_counter_ < 0) ++cursor_counter_;
            break;
        case 0x0002: --cursor_counter_; break;
        case 0x0003:
            r.bx = buttons_ | pressed_since_poll_;
            pressed_since_poll_ = 0;
            r.cx = static_cast<uint16_t>(x_);
            r.dx = static_cast<uint16_t>(y_);
            break;
        case 0x0007: {
            auto lo = static_cast<int16_t>(r.cx), hi = static_cast<int16_t>(r.dx);
            // std::clamp needs a low bound no greater than the high one.
            if (lo > hi) std::swap(lo, hi);
            min_x_ = lo, max_x_ = hi;
            clamp();
            break;
        }
        case 0x0008: {
            auto lo = static_cast<int16_t>(r.cx), hi = static_cast<int16_t>(r.dx);
            if (lo > hi) std::swap(lo, hi);
            min_y_ = lo, max_y_ = hi;
            clamp();
            break;
        }
        case 0x000F:
            mickey_x_ = static_cast<int16_t>(r.cx);
            mickey_y_ = static_cast<int16_t>(r.dx);
            break;
        default: break;  // functions the engine does not use are ignored
    }
    return was_shown != cursor_shown();
}

void MouseDriver::pointer(int x, int y, uint8_t buttons) {
    // Host column 400 is held to 319 and becomes 638.
    x_ = static_cast<int16_t>(std::clamp(x, 0, 319) * 2);
    y_ = static_cast<int16_t>(std::clamp(y, 0, 199));
    buttons_ = buttons & 7;
    pressed_since_poll_ |= buttons_;
    clamp();
}

}  // namespace pc

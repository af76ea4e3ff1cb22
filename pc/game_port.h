// The game port, 201h: two joysticks of two axes and two buttons each.
//
//   write  any value fires the four axes' one-shot timers
//   read   bits 0-3 axes A x, A y, B x, B y: 1 while the axis's timer runs;
//          bits 4-7 buttons A1, A2, B1, B2: 0 while pressed
//
// An axis's timer runs 24.2 µs plus 11 ns an ohm of the stick's 0-100 kΩ
// potentiometer (about 1.1 ms at the far end), on the machine's clock. A
// position here is 0..255 across the potentiometer's travel, 128 centred. A
// stick not plugged in has no potentiometer: its axes time out never, and its
// buttons read released. Each read of the port takes 1 µs of machine time
// (machine.h), so a program that counts its reads while an axis runs gets a
// count that grows with the position, the same on every run.
//
// Interrupt 15h AH=84h: DX=0 gives the buttons in AL bits 4-7 as the port
// shows them; DX=1 the four positions in AX, BX, CX and DX (0 for a stick not
// plugged in).
#pragma once

#include <array>
#include <cstdint>

#include "pc/regs.h"

namespace pc {

class GamePort {
public:
    // Input, from the machine's side.
    void plug(int stick, bool plugged) { plugged_[stick] = plugged; }
    void set_position(int stick, uint8_t x, uint8_t y) { position_[stick] = {x, y}; }
    void set_buttons(int stick, bool first, bool second) { buttons_[stick] = {first, second}; }
    // Button 0..3: A1, A2, B1, B2.
    void set_button(int button, bool down) { buttons_[button / 2][button % 2] = down; }
    bool plugged(int stick) const { return plugged_[stick]; }

    // How long axis `axis` (0..3) times after a fire, in ns; 0 for none.
    uint64_t axis_ns(int axis) const;
    void fire(uint64_t now_ns) { fired_at_ns_ = now_ns; }
    uint8_t read(uint64_t now_ns) const;
    // Interrupt 15h AH=84h.
    void call(Regs& regs, uint64_t now_ns) const;

private:
    std::array<bool, 2> plugged_{};
    std::array<std::array<uint8_t, 2>, 2> position_{{{128, 128}, {128, 128}}};
    std::array<std::array<bool, 2>, 2> buttons_{};
    uint64_t fired_at_ns_ = 0;
};

}  // namespace pc

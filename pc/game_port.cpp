/*
 * Computes the port's byte and the interrupt's answers from the stick state and the time since the
 * last fire, changing neither.
 */
#include "pc/game_port.h"

namespace pc {

namespace {
constexpr uint64_t kBaseNs = 24'200;
constexpr uint64_t kFullTravelNs = 1'100'000;  // 100 kΩ at 11 ns an ohm
}  // namespace

uint64_t GamePort::axis_ns(int axis) const {
    const int stick = axis / 2;
    if (!plugged_[stick]) return 0;
    // Position 128 gives 24,200 + 128 × 1,100,000 / 255 = 576,356 ns.
    return kBaseNs + position_[stick][axis % 2] * kFullTravelNs / 255;
}

uint8_t GamePort::read(uint64_t now_ns) const {
    uint8_t v = 0;
    for (int axis = 0; axis < 4; ++axis) {
        const int stick = axis / 2;
        // Plugging is tested first because an unplugged stick's axis_ns() is 0, which would read
        // as timed out.
        const bool timing = !plugged_[stick] || now_ns - fired_at_ns_ < axis_ns(axis);
        if (timing) v |= static_cast<uint8_t>(1u << axis);
    }
    for (int b = 0; b < 4; ++b) {
        if (!buttons_[b / 2][b % 2]) v |= static_cast<uint8_t>(0x10u << b);
    }
    return v;
}

// Any DX other than 0 or 1 leaves the registers untouched.
void GamePort::call(Regs& regs, uint64_t now_ns) const {
    if (regs.dx == 0) {
        regs.ax = static_cast<uint16_t>((regs.ax & 0xFF00) | (read(now_ns) & 0xF0));
    } else if (regs.dx == 1) {
        auto pos = [&](int stick, int axis) -> uint16_t {
            return plugged_[stick] ? position_[stick][axis] : 0;
        };
        regs.ax = pos(0, 0);
        regs.bx = pos(0, 1);
        regs.cx = pos(1, 0);
        regs.dx = pos(1, 1);
    }
}

}  // namespace pc

// The interrupt controller, ports 20h and 21h: eight request lines, IRQ 0 (the
// timer) the most urgent, IRQ 1 the keyboard.
//
//   20h  write: 20h ends the interrupt in service (non-specific EOI), 60h + n
//        ends IRQ n's; 0Ah / 0Bh choose what a read shows (requests / in
//        service). Initialization words are taken and ignored: the lines stay
//        on vectors 08h-0Fh.
//   21h  the mask: bit n set holds IRQ n back. The BIOS leaves 0, 1, 2 and 6 open.
//
// A request raised while its line is already requested is one request: a tick
// the program holds off for longer than a period is lost, as on the PC. A line
// in service holds back itself and every less urgent line until its end.
#pragma once

#include <cstdint>

namespace pc {

class Pic {
public:
    void raise(int irq) { requested_ |= static_cast<uint8_t>(1u << irq); }
    // The most urgent request that may be taken now, or -1.
    int next() const;
    // The processor takes request `irq`: it is in service until its end.
    void acknowledge(int irq);
    void end_of_interrupt();
    uint8_t in_service() const { return in_service_; }
    uint8_t requested() const { return requested_; }
    uint8_t mask() const { return mask_; }

    uint8_t read(uint16_t port) const;
    void write(uint16_t port, uint8_t value);

private:
    uint8_t requested_ = 0;
    uint8_t in_service_ = 0;
    uint8_t mask_ = 0xB8;
    bool read_in_service_ = false;
};

}  // namespace pc

#include "pc/pic.h"

namespace pc {

int Pic::next() const {
    for (int irq = 0; irq < 8; ++irq) {
        const uint8_t bit = static_cast<uint8_t>(1u << irq);
        if (in_service_ & bit) return -1;  // this one and every less urgent wait
        if ((requested_ & bit) && !(mask_ & bit)) return irq;
    }
    return -1;
}

void Pic::acknowledge(int irq) {
    const uint8_t bit = static_cast<uint8_t>(1u << irq);
    requested_ &= static_cast<uint8_t>(~bit);
    in_service_ |= bit;
}

void Pic::end_of_interrupt() {
    // The most urgent line in service ends.
    in_service_ &= static_cast<uint8_t>(in_service_ - 1);
}

uint8_t Pic::read(uint16_t port) const {
    if (port == 0x21) return mask_;
    return read_in_service_ ? in_service_ : requested_;
}

void Pic::write(uint16_t port, uint8_t value) {
    if (port == 0x21) {
        mask_ = value;
        return;
    }
    if (value & 0x10) return;      // ICW1: the machine keeps its wiring
    if ((value & 0x18) == 0x08) {  // OCW3: what reads show
        if (value & 0x02) read_in_service_ = (value & 0x01) != 0;
        return;
    }
    if (value == 0x20) {
        end_of_interrupt();
    } else if ((value & 0xF8) == 0x60) {
        in_service_ &= static_cast<uint8_t>(~(1u << (value & 7)));
    }
}

}  // namespace pc

/*
 * Gives every interrupt vector its power-on handler.
 */
#include "pc/interrupt_vectors.h"

namespace pc {

InterruptVectors::InterruptVectors() {
    bios_.fill(&bios::return_at_once);
    bios_[0x08] = &bios::timer_interrupt;
    bios_[0x09] = &bios::keyboard_interrupt;
    // Copied last, so taken_over() starts false for all.
    table_ = bios_;
}

}  // namespace pc

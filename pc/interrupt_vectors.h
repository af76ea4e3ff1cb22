// The interrupt vector table: for each of the 256 interrupts, the handler the
// processor runs.
//
// A handler is a plain function here, as an interrupt function of the DOS C
// runtime is: the machine runs it on the program's own thread, between the
// program's calls into the machine (machine.h), with interrupts disabled until
// it returns. At power-on every vector holds the BIOS's: 08h counts the timer's
// tick and calls 1Ch, 09h takes the keyboard's byte; the rest return at once. A
// program that takes over a vector keeps the handler it found and calls it to
// chain.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

using InterruptHandler = void (*)();

class InterruptVectors {
public:
    InterruptVectors();
    InterruptHandler get(uint8_t number) const { return table_[number]; }
    // A null handler puts back the BIOS's.
    void set(uint8_t number, InterruptHandler handler) {
        table_[number] = handler ? handler : bios_[number];
    }
    // Whether a program has put a handler of its own on `number`.
    bool taken_over(uint8_t number) const { return table_[number] != bios_[number]; }
    // The BIOS's handler of `number`.
    InterruptHandler bios(uint8_t number) const { return bios_[number]; }

private:
    std::array<InterruptHandler, 256> bios_;
    std::array<InterruptHandler, 256> table_;
};

namespace bios {
// What the BIOS's vectors hold, for the installed machine.
void timer_interrupt();     // 08h
void keyboard_interrupt();  // 09h
void return_at_once();      // every vector the BIOS leaves empty
}  // namespace bios

}  // namespace pc

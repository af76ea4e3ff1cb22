// The ticker in a window: its own timer and keyboard interrupts, drawn with
// the BIOS's text. Esc leaves.
#include "host/launch/run_program.h"
#include "ticker.h"

int main(int argc, char** argv) {
    return host::run_program(argc, argv,
                             {"ticker", "Ticker", "A 1 kHz timer and the keyboard's interrupt"},
                             [] { return ticker::run(); });
}

// The wave demo on the emulated PC: in a window, or with --headless without one.
#include "host/launch/run_program.h"
#include "wave_demo/wave.h"

int main(int argc, char** argv) {
    // The window's title says the keys, as the gallery's does.
    const host::ProgramInfo info{"wave_demo",
                                 "Wave demo - + and - change the amplitude - Esc leaves",
                                 "The wave demo: + and - change the amplitude, Esc ends."};
    return host::run_program(argc, argv, info, [] { return static_cast<int>(wave::main()); });
}

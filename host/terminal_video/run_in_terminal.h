// Runs a program on the emulated PC with mode 13h drawn in the terminal.
#pragma once

#include <functional>

namespace pc {

// Builds the host and the machine, runs `program` on the machine's thread
// while this thread draws, and returns the program's status (3 when standard
// output is not a terminal: one line says why, before the program starts).
// Call from the main thread. PC_UNPACED=1 runs the machine unpaced, as with the window.
int run_in_terminal(const std::function<int()>& program);

}  // namespace pc

// The program run on the machine's thread while its stage serves the main
// thread; the files finished however it ends (finishers.h).
#pragma once

#include "host/launch/runner.h"
#include "host/launch/stage.h"

namespace host {

// The program's exit status. The finishers have run when this returns, or
// throws what escaped the program.
int run_on_stage(Stage& stage, const MachineRun& machine_run);

// The X server is lost, or our window destroyed: Xlib cannot go on, so the
// process ends here, on the thread that met it; but first the program is
// stopped (the serving stage abandoned), its files finished and the terminal
// given back. Ends with kExitDisplayLost.
[[noreturn]] void display_lost(const char* line);

}  // namespace host

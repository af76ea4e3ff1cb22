// The runner: a program on its machine, its end turned into an exit status.
// Written once, used by every host (the window, the terminal, headless and the
// page).
//
//   run_machine()            on the calling thread: the page, which has no threads
//   run_on_machine_thread()  on a thread named "machine" while the calling
//                            thread serves the host (the window's events, the
//                            terminal's drawing) until the program has ended
//
// The status is the program's, or that of the MachineStopped that ended it (a
// mode the host cannot show, a stop the host stack asked for). `finish` runs
// on the machine's thread as the program ends, however it ends, while the
// machine still keeps time: where a run's files are finished.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "pc/host.h"
#include "pc/machine.h"

namespace host {

struct MachineRun {
    pc::Host* host = nullptr;  // the top of the host stack
    pc::MachineOptions machine;
    std::function<int()> program;
    std::function<void()> finish;  // may be empty
};

// Memory that could not be had (std::bad_alloc) ends the run with one line
// and kExitOutOfMemory (exit_status.h), its files finished.
int run_machine(const MachineRun& machine_run);

// `serve` runs here until `end_serving`, called on the machine's thread once
// the program has ended (both may be empty: the calling thread then waits).
// An exception that escapes the program is thrown again here, after `finish`.
int run_on_machine_thread(const MachineRun& machine_run, const std::function<void()>& serve,
                          const std::function<void()>& end_serving);

// For a way out that cannot return (the X server lost): waits up to
// `timeout_ms` for the program on the machine's thread to end, after a stop
// was asked of it; true once none runs there (its files are then finished),
// false when it still runs.
bool wait_for_machine_thread(int timeout_ms);

}  // namespace host

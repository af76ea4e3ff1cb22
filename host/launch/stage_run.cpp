/*
 * Runs the program while its stage serves, then the finishers, whether it returned or threw. A
 * lost display takes another way: it stops the program, runs the finishers itself and ends the
 * process.
 */
#include "host/launch/stage_run.h"

#include <unistd.h>

#include "host/launch/exit_status.h"
#include "host/launch/finishers.h"
#include "host/terminal/notes.h"
#include "host/launch/run_control.h"
#include "host/terminal/console_output.h"
#include "host/terminal/raw_terminal.h"

namespace host {

namespace {

constexpr int kStopWaitMs = 3000;  // for the program to stop once its display is lost

Stage* g_serving = nullptr;  // while a stage serves: for display_lost()

}  // namespace

int run_on_stage(Stage& stage, const MachineRun& machine_run) {
    int status = 0;
    try {
        g_serving = &stage;
        status = run_on_machine_thread(
            machine_run, [&] { stage.serve(); }, [&] { stage.end(); });
        g_serving = nullptr;
        stage.finish_output();
    } catch (...) {
        g_serving = nullptr;
        run_finishers();
        throw;
    }
    run_finishers();
    return status;
}

void display_lost(const char* line) {
    // Asked before the stage is abandoned, so a program whose wait is cut short finds the stop at
    // its next host call.
    request_stop(kExitDisplayLost);
    if (g_serving != nullptr) g_serving->abandon();
    wait_for_machine_thread(kStopWaitMs);
    run_finishers();
    restore_terminal_now();
    end_console_line();
    note(line);
    // Skips static destructors, since the machine's thread may still be running after the 3
    // seconds.
    _exit(kExitDisplayLost);
}

}  // namespace host

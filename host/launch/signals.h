// The process's signals, one convention for every host.
//
//   * Ctrl+C (SIGINT), SIGTERM and SIGHUP ask the run to stop: the launcher's
//     host stack ends the program at its next call into the host, the files are
//     finished and the terminal given back, and then end_by_signal() resets the
//     signal to its default and raises it again, so the parent sees the process
//     killed by it (a shell loop stops on Ctrl+C). A second one of these ends
//     the process at once, the terminal restored.
//   * Ctrl+Z (SIGTSTP) gives the terminal back before the process stops; `fg`
//     (SIGCONT) takes it again.
//   * Signals whose default action ends the process (SIGQUIT, SIGSEGV, SIGABRT,
//     ...) restore the terminal, then the default action runs.
//   * SIGPIPE is ignored: a write to a closed pipe fails with EPIPE where it is
//     made, so the writer can finish its files first. SIGXFSZ too: a file
//     past the size limit (ulimit -f) fails with EFBIG, a write error named
//     as any other (status 5).
#pragma once

namespace host {

// Installs the handlers (again: nothing more).
void install_signal_handlers();
// The signal that asked the run to stop (SIGINT, SIGTERM, SIGHUP), or 0.
int stop_signal();
// Asks the run to stop as `sig` would have (a hang-up noticed on a read, a
// pipe found closed): end_by_signal() then ends the process by it.
void note_stop_signal(int sig);
// When a signal asked to stop: its default action, now (the terminal must be
// restored and the files finished first). Returns when none did.
void end_by_signal();

}  // namespace host

// Every exit status of a program run by the launcher, besides the program's own
// (the README lists them for users).
#pragma once

#include "pc/machine.h"

namespace host {

inline constexpr int kExitUsage = 2;          // a mistake in the options, an option refused
inline constexpr int kExitNoDisplay = 3;      // the program cannot be shown here
inline constexpr int kExitDisplayLost = 4;    // the X server lost, or the window
inline constexpr int kExitWriteFailed = 5;    // a file, or standard output, not written completely
inline constexpr int kExitOutOfMemory = 6;    // memory ran out while the program ran
inline constexpr int kExitCheckFailed = 7;    // --check: an expectation of the key script not met
inline constexpr int kExitWatchpointHit = 8;  // --break: a watchpoint was hit where nothing pauses
inline constexpr int kExitDeadline = 124;     // stopped at its machine-time deadline (tests)
// Ended by SIGINT, SIGTERM, SIGHUP or SIGPIPE: by that signal, once the files are finished.

// The status of a program the machine or its host stack stopped.
inline int exit_status_of(const pc::MachineStopped& stop) {
    switch (stop.cause()) {
        case pc::MachineStopped::Cause::NoDisplay: return kExitNoDisplay;
        case pc::MachineStopped::Cause::Deadline: return kExitDeadline;
        case pc::MachineStopped::Cause::Host: break;
    }
    return stop.status();
}

}  // namespace host

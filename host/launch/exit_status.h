// The exit statuses of a program run by the launcher, besides its own.
#pragma once

#include "host/sdl2/x11_errors.h"
#include "pc/machine.h"

namespace pc {

inline constexpr int kExitUsage = 2;  // a mistake in the options, an option refused
// kExitNoDisplay (3, pc/machine.h): the program cannot be shown here
// kExitDisplayLost (4, host/sdl2/x11_errors.h): the X server lost, or the window
inline constexpr int kExitWriteFailed = 5;  // a file, or standard output, not written completely
// kExitOutOfMemory (6, host/launch/runner.h): memory ran out while the program ran
// Ended by SIGINT, SIGTERM, SIGHUP or SIGPIPE: by that signal, once the files are finished.

}  // namespace pc

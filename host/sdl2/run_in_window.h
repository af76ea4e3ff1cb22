// Runs a program on the emulated PC with the window host.
#pragma once

#include <functional>
#include <string>

namespace pc {

// Checks that a window can be shown, builds the host and the machine, runs
// `program` on the machine's thread while this thread serves the window, and
// returns the program's status (3 when there is no display: one line says why,
// before the program starts). Call from the main thread. `title` names the window.
//
// With no display but a terminal on standard output, mode 13h is drawn in the
// terminal instead (host/terminal_video), and one line on standard error says so.
//
// For now the environment chooses the rest:
//   PC_VIDEO=window|terminal  only the window (no terminal in its place), or the terminal;
//   PC_UNPACED=1              the machine runs flat out on its own virtual clock
//                             and the window shows the newest frame at the display's rate;
//   PC_PRESENT=machine|display the presentation (window_thread.h), machine by default;
//   PC_VSYNC=on|off           whether presents wait for the display's refresh (on).
int run_in_window(const std::function<int()>& program, const std::string& title = "Wave demo");

}  // namespace pc

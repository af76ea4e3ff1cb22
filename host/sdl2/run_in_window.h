// Runs a program on the emulated PC with the window host.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "host/sdl2/inspector_link.h"
#include "host/sdl2/window_options.h"
#include "pc/host.h"

namespace pc {

// What the code that starts a program adds around the window host.
struct WindowHooks {
    // The host the machine is given, made from the window's (a recorder around
    // it, say); none: the window's own.
    std::function<Host&(Host& window)> wrap_host;
    // F10 in the window, on the machine's thread: starts or stops a recording;
    // returns whether one runs now.
    std::function<bool()> toggle_recording;
    // Where the window was as it last closed, after the program ended.
    std::function<void(const WindowPlacement&)> window_closed;
    // How the window draws (one line), each time it opens, on the machine's thread.
    std::function<void(const std::string&)> window_path;
    // D in the inspector: writes the state it shows (inspector_link.h).
    InspectorLink::Dumper dump_state;
};

// Checks that a window can be shown, builds the host and the machine, runs
// `program` on the machine's thread while this thread serves the window, and
// returns the program's status: 3 when there is no display (one line says why,
// before the program starts), 4 when the X server fails us, 128 + the signal
// when Ctrl+C (or SIGTERM, SIGHUP) ended it. Call from the main thread.
//
// With no display but a terminal on standard output, mode 13h is drawn in the
// terminal instead (host/terminal_video), and one line on standard error says so.
//
// Options not given take the environment's: PC_VIDEO=window|terminal (only the
// window, or the terminal), PC_UNPACED=1 (the machine runs
// flat out on its own virtual clock; the window shows the newest frame at the
// display's rate), PC_PRESENT=machine|display (window_options.h), PC_VSYNC=on|off.
int run_in_window(const std::function<int()>& program, const std::string& title = "Wave demo",
                  const WindowOptions& options = {}, const WindowHooks& hooks = {});

}  // namespace pc

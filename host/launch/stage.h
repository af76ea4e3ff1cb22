// A host as the launcher runs it: the host at the bottom of the stack, and
// what the main thread does while the program runs on the machine's thread.
//
//   host()           what the host stack is built on
//   serve()          on the main thread, from the program's start until end()
//                    (the window's events, the terminal's drawing); returns at
//                    once where there is nothing to serve
//   end()            the program has ended (the machine's thread): serve() returns
//   abandon()        the display is lost: the program's waits end and its
//                    requests fail, so it can be stopped (any thread)
//   finish_output()  after serve(): the program's last line ended
//
// The window (host/sdl2/run_in_window.h), the terminal
// (host/terminal_video/run_in_terminal.h) and headless (headless_stage.h) are
// stages; host/launch/stages.h says which can be opened here.
#pragma once

#include "pc/host.h"

namespace host {

class Stage {
public:
    virtual ~Stage() = default;
    virtual pc::Host& host() = 0;
    virtual void serve() = 0;
    virtual void end() = 0;
    virtual void abandon() {}
    virtual void finish_output() = 0;
};

}  // namespace host

// The names these had before the hosts had a namespace of their own,
// kept for programs written against them until the next release.
namespace pc {
using Stage [[deprecated("now host::Stage")]] = host::Stage;
}  // namespace pc

// A terminal in raw mode for as long as it is held, restored however the process ends.
//
// Only ICANON and ECHO are cleared: keys arrive one by one without echo, while
// ISIG stays so Ctrl+C still interrupts, and output processing is untouched.
// The saved settings are put back by the destructor and at exit. Signals are
// the launcher's (host/launch/signals.h): its handlers give the terminal back
// with restore_terminal_now() before the process ends or stops, and take it
// again with reenter_terminal_now() after `fg`.
#pragma once

#include <utility>

namespace host {

class RawTerminal {
public:
    // Enters raw mode when `fd` is a terminal and no other RawTerminal holds one.
    explicit RawTerminal(int fd);
    ~RawTerminal();
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

private:
    bool active_ = false;
};

// Puts the held terminal back at once, from anywhere (async-signal-safe): for
// signals and for paths that end the process without running destructors.
void restore_terminal_now();
// After a stop and `fg`: raw mode again, and the screen taken again
// (async-signal-safe). Nothing when no terminal is held.
void reenter_terminal_now();

// While the screen is drawn on (a host showing graphics in the terminal):
// `leave` is written to standard output whenever the terminal is given back
// (restored, stopped), and `enter` when it is taken again after a stop. Both
// must live as long as they are set; nullptrs end it.
void set_terminal_screen(const char* enter, const char* leave);
// How often the terminal was taken back after a stop: the screen needs drawing again.
int terminal_resumes();

}  // namespace host

// The names these had before the hosts had a namespace of their own,
// kept for programs written against them until the next release.
namespace pc {
using RawTerminal [[deprecated("now host::RawTerminal")]] = host::RawTerminal;
template <typename... Args>
[[deprecated("now host::reenter_terminal_now")]] auto reenter_terminal_now(Args&&... args)
    -> decltype(host::reenter_terminal_now(std::forward<Args>(args)...)) {
    return host::reenter_terminal_now(std::forward<Args>(args)...);
}
template <typename... Args>
[[deprecated("now host::restore_terminal_now")]] auto restore_terminal_now(Args&&... args)
    -> decltype(host::restore_terminal_now(std::forward<Args>(args)...)) {
    return host::restore_terminal_now(std::forward<Args>(args)...);
}
template <typename... Args>
[[deprecated("now host::set_terminal_screen")]] auto set_terminal_screen(Args&&... args)
    -> decltype(host::set_terminal_screen(std::forward<Args>(args)...)) {
    return host::set_terminal_screen(std::forward<Args>(args)...);
}
template <typename... Args>
[[deprecated("now host::terminal_resumes")]] auto terminal_resumes(Args&&... args)
    -> decltype(host::terminal_resumes(std::forward<Args>(args)...)) {
    return host::terminal_resumes(std::forward<Args>(args)...);
}
}  // namespace pc

// A terminal in raw mode for as long as it is held, restored however the process ends.
//
// Only ICANON and ECHO are cleared: keys arrive one by one without echo, while
// ISIG stays so Ctrl+C still interrupts, and output processing is untouched.
// The saved settings are put back by the destructor and at exit. Signals are
// the launcher's (host/launch/signals.h): its handlers give the terminal back
// with restore_terminal_now() before the process ends or stops, and take it
// again with reenter_terminal_now() after `fg`.
#pragma once

namespace host {

class RawTerminal {
public:
    // Enters raw mode when `fd` is a terminal and no other RawTerminal holds one.
    explicit RawTerminal(int fd);
    ~RawTerminal();
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

    bool active() const { return active_; }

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

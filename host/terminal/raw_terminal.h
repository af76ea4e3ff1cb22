// A terminal in raw mode for as long as it is held, restored however the process ends.
//
// Only ICANON and ECHO are cleared: keys arrive one by one without echo, while
// ISIG stays so Ctrl+C still interrupts, and output processing is untouched.
// The saved settings are put back by the destructor, at exit and on every
// signal whose default action ends the process, which then runs as if we had
// never caught it. Ctrl+Z (SIGTSTP) gives the shell its terminal back before
// the process stops, and `fg` (SIGCONT) puts it back in raw mode.
#pragma once

namespace pc {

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
// paths that end the process without running destructors.
void restore_terminal_now();

// From now on the first Ctrl+C (SIGINT), SIGTERM or SIGHUP is a request to
// stop, which the program's host reads with interrupt_requested() and answers
// by ending the program through its normal way out (files finished, the
// terminal restored); a second one ends the process at once, as before.
void take_interrupts_as_requests();
// The signal that asked to stop, or 0.
int interrupt_requested();

// While the screen is drawn on (a host showing graphics in the terminal):
// `leave` is written to standard output whenever the terminal is given back
// (restored, stopped), and `enter` when it is taken again after a stop. Both
// must live as long as they are set; nullptrs end it.
void set_terminal_screen(const char* enter, const char* leave);
// How often the terminal was taken back after a stop: the screen needs drawing again.
int terminal_resumes();

}  // namespace pc

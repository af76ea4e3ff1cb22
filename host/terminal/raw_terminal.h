// A terminal in raw mode for as long as it is held, restored however the process ends.
//
// Only ICANON and ECHO are cleared: keys arrive one by one without echo, while
// ISIG stays so Ctrl+C still interrupts, and output processing is untouched.
// The saved settings are put back by the destructor, at exit (std::exit from
// deep inside the machine skips destructors) and on the signals that end a
// process, whose default action then runs as if we had never caught them.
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

}  // namespace pc

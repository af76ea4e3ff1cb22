// Keys typed on a terminal (or read from a pipe or file), for the console in text mode.
//
// Each byte is one keystroke, shown on port 60h as the US-layout key that types
// it: Left Shift around shifted characters, then make, keystroke, break. From a
// terminal, all the bytes that are waiting are delivered at once; from a pipe or
// a file one per pump, so a scripted program sees its keys one at a time, and
// the end of the input ends every key wait.
#pragma once

#include <cstdint>
#include <utility>

#include "host/terminal/raw_terminal.h"
#include "pc/host.h"

namespace host {

class TerminalInput {
public:
    explicit TerminalInput(int fd = 0);

    void pump(pc::InputSink& sink);
    // Blocks until a byte may be read, for at most `timeout_ns`.
    void wait(uint64_t timeout_ns);
    bool ended() const { return ended_; }
    // Drops what was typed but not yet read (a terminal only).
    void discard_pending();
    bool is_terminal() const { return terminal_; }

private:
    // Reads into `buffer`; returns the bytes read (0 when none is waiting).
    int read_waiting(uint8_t* buffer, int capacity);

    int fd_;
    bool terminal_;
    RawTerminal raw_;
    bool ended_ = false;
};

// The scan codes and the keystroke of one typed byte.
void deliver_typed_byte(uint8_t byte, pc::InputSink& sink);

}  // namespace host

// The names these had before the hosts had a namespace of their own,
// kept for programs written against them until the next release.
namespace pc {
using TerminalInput [[deprecated("now host::TerminalInput")]] = host::TerminalInput;
template <typename... Args>
[[deprecated("now host::deliver_typed_byte")]] auto deliver_typed_byte(Args&&... args)
    -> decltype(host::deliver_typed_byte(std::forward<Args>(args)...)) {
    return host::deliver_typed_byte(std::forward<Args>(args)...);
}
}  // namespace pc

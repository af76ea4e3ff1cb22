// The keyboard side of the PC: the controller's data port and the BIOS key buffer.
//
//   60h  read: the latest byte the keyboard delivered, in scan code set 1
//        (a key's make code when pressed, make | 80h when released; E0h
//        before the codes of the extended keys). Reading does not consume it
//        and takes nothing from the key buffer.
//
// The port holds one byte, so a press and release that both arrive between two
// reads would leave only the release to be seen. A person holds a key far
// longer than a program takes between reads, but synthetic input, remote
// desktops and a host that gathers events once a refresh deliver a tap as one
// burst. So one exception, in machine time: a break that arrives within one
// keyboard sample (a refresh, 14.27 ms) of its own make, while that make has
// not been read yet, is held back until the make has been read once. Any
// later byte replaces the held break, as it would replace the port's byte:
// nothing else is ever queued, so no burst of keys builds a backlog.
//
// The BIOS key buffer holds keystrokes as (scan code, ASCII) words, 15 at most
// as on the PC; keystrokes that arrive while it is full are dropped. The console
// reads it a byte at a time: a keystroke with ASCII 0 (a function or cursor key)
// reads as 0 followed by its scan code.
#pragma once

#include <cstdint>
#include <cstddef>
#include <deque>

#include "pc/set1_keys.h"

namespace pc {

class KeyboardController {
public:
    // Breaks closer than this to their make, with the make unread, are held.
    static constexpr uint64_t kSampleNs = 14'268'123;  // one mode 13h refresh

    uint8_t read_p60();
    // One byte from the keyboard at machine time `now_ns`.
    void deliver(uint8_t code, uint64_t now_ns);
    // The port as the next read will show it, without reading it.
    uint8_t peek_p60() const { return latest_; }

private:
    uint8_t latest_ = 0;
    bool latest_read_ = true;  // the byte on the port has been read once
    bool latest_prefixed_ = false;
    uint64_t latest_at_ns_ = 0;    // when it arrived
    bool prefix_pending_ = false;  // an E0h waiting for the byte it prefixes
    bool held_ = false;            // a break waits for its make to be read
    uint8_t held_code_ = 0;
};

class KeyBuffer {
public:
    static constexpr std::size_t kCapacity = 15;

    bool push(uint8_t ascii, uint8_t scan);  // false when full (dropped)
    bool has_key() const { return pending_scan_ >= 0 || !words_.empty(); }
    // The next console byte; -1 when empty.
    int read();
    void clear();
    std::size_t size() const { return words_.size(); }

private:
    struct Word {
        uint8_t ascii, scan;
    };
    std::deque<Word> words_;
    int pending_scan_ = -1;
};

// Scan codes of set 1 used by the machine itself (the keys are in set1_keys.h).
namespace scan {
inline constexpr uint8_t kEsc = key("Escape").code;
inline constexpr uint8_t kBreak = 0x80;  // or'ed into a make code on release
inline constexpr uint8_t kExtended = 0xE0;
}  // namespace scan

}  // namespace pc

// Keys for a run without a display, written as a small script.
//
//   wait 70; key Space; wait 500ms; key + x20; wait 2s; key Esc
//
// Statements are separated by `;` or line breaks; `#` starts a comment.
//   key NAME [xN]   presses a key N times (once without xN). NAME is one
//                   printable character (`+`, `a`, `A`), or, ignoring case, one of
//                   Esc Enter Space Tab Backspace Up Down Left Right Home End
//                   PgUp PgDn Insert Delete F1 .. F12. Each press holds the key
//                   for 1.5 refreshes of mode 13h (21.4 ms) and the next
//                   statement begins 1.5 refreshes after the release: a program
//                   that reads port 60h once a refresh sees every make and
//                   break, and a press takes 3 refreshes (about 23 a second).
//   wait N          N refreshes of mode 13h (70.086 a second); `wait Nms` and
//                   `wait Ns` count milliseconds and seconds of machine time.
//   close           closes the window (the PC sees Esc).
// Times are machine time from the start of the run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

class HeadlessHost;

struct KeyStroke {
    uint8_t scan = 0;       // set-1 make code
    bool extended = false;  // sent after E0h
    bool shifted = false;   // typed with Left Shift held
    int ascii = 0;          // the keystroke's ASCII code (0: a key reported by scan code)
};

struct KeyStep {
    enum class Kind : uint8_t { Press, Wait, Close };
    Kind kind = Kind::Wait;
    KeyStroke key;
    uint32_t repeat = 1;  // presses
    uint64_t wait_ns = 0;
};

struct KeyScript {
    std::vector<KeyStep> steps;
};

struct KeyScriptError {
    int line = 0, column = 0;  // 1-based
    std::string message;
    std::string text() const;  // "line L, column C: message"
};

// Parses `text`; false with the first error's place and cause.
bool parse_key_script(std::string_view text, KeyScript& script, KeyScriptError& error);

// Schedules every step on `host` from machine time 0; returns when the script
// ends (the time after its last step).
uint64_t schedule_key_script(const KeyScript& script, HeadlessHost& host);

}  // namespace pc

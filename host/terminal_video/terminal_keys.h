// Keys from a terminal in graphics mode, as the PC keyboard sends them.
//
// A terminal sends characters and escape sequences, never releases: each key
// becomes its make code, its keystroke, then its break code at once (the
// keyboard controller holds a break that arrives before the program has read
// its make). Characters go as the US-layout key that types them (Shift around
// shifted ones), Esc 27 on 01h, Enter 13 on 1Ch, the arrows on E0h-prefixed
// codes and F1-F12 with keystroke 0, as the window host gives them. A lone Esc
// is told from the start of a sequence by time: it is a key once no more bytes
// have followed it for kEscTimeoutNs. Sequences of keys the PC keyboard has no
// place for, and modifier parameters, are dropped.
#pragma once

#include <cstdint>
#include <string>

#include "pc/host.h"

namespace host {

class TerminalKeys {
public:
    static constexpr uint64_t kEscTimeoutNs = 50'000'000;  // as terminal editors wait

    // Takes bytes read at `now_ns` and delivers every key they complete.
    void feed(const uint8_t* bytes, int count, uint64_t now_ns, pc::InputSink& sink);
    // Delivers a lone Esc whose time is up.
    void tick(uint64_t now_ns, pc::InputSink& sink);
    // When tick() has something to decide (0: nothing pending).
    uint64_t deadline_ns() const { return pending_.empty() ? 0 : since_ns_ + kEscTimeoutNs; }

private:
    void parse(pc::InputSink& sink, bool timed_out);

    std::string pending_;  // an escape sequence so far
    uint64_t since_ns_ = 0;
    bool discarding_ = false;
};

// One key with no ASCII of its own (arrows, function keys) or Esc/Enter: make, keystroke, break.
void deliver_key(uint8_t scan, bool extended, uint8_t ascii, pc::InputSink& sink);

}  // namespace host

// Input for a run, written as a small script: keys, the mouse, closing the window.
//
//   wait 70; key Space; wait 500ms; key + x20; mouse 100 50; click left; key Esc
//
// Statements are separated by `;` or line breaks; `#` starts a comment.
//   key NAME [xN]     presses a key N times (once without xN). NAME is one
//                     printable character (`+`, `a`, `A`), or, ignoring case, one
//                     of Esc Enter Space Tab Backspace Up Down Left Right Home End
//                     PgUp PgDn Insert Delete F1 .. F12 Shift RShift Ctrl RCtrl
//                     Alt RAlt. Each press holds the key for 1.5 refreshes of
//                     mode 13h (21.4 ms) and the next statement begins 1.5
//                     refreshes after the release: a program that reads port 60h
//                     once a refresh sees every make and break, and a press
//                     takes 3 refreshes (about 23 a second). A shifted character
//                     (`A`, `+`) is typed with Left Shift held around it.
//   key NAME down     the key's make code and the keystroke NAME names (`A`
//   key NAME up       gives 'A' on the A key, with no Shift: hold Shift with
//                     `key Shift down`); up sends its break code. Both take no time.
//   mouse X Y         moves the pointer to (X, Y) of the 320 × 200 screen.
//   mouse present     the machine has a mouse (implied by any mouse statement;
//                     without one, a headless machine has none).
//   mouse B down|up   presses or releases button B: left, right or middle.
//   click [B] [xN]    clicks B (left without one) N times, timed as key presses.
//   wait N            N refreshes of mode 13h (70.086 a second); `wait Nms` and
//                     `wait Ns` count milliseconds and seconds of machine time,
//                     to the nanosecond (`wait 12.345678ms`).
//   close             closes the window (the PC sees Esc); takes a refresh.
//   poke SEG:OFF = V  puts byte V (0..255) at SEG:OFF (hex), as the inspector's
//                     edit does; takes no time.
//   colour I = R G B  sets colour register I to R G B (6 bits each), as the
//                     inspector's edit does (`color` too); takes no time.
//   joystick [S] X Y  moves joystick S (1 or 2; 1 without it) to (X, Y), each
//                     0..255 across the stick's travel, 128 centred.
//   joystick [S] plugged|unplugged
//                     plugs the stick in or pulls it out. A stick any joystick
//                     or button statement names is plugged in from the start.
//   button N down|up  presses or releases joystick button N: 1 and 2 the first
//                     stick's, 3 and 4 the second's. These take no time.
//   scancode HH       one byte (hex) to the keyboard controller, as sent.
//   keystroke C       one keystroke for the BIOS key buffer: a printable
//   keystroke HH HH   character, or its ASCII and scan codes in hex.
//   after N polls     what follows reaches the program at its N-th later look at
//                     the input at this same machine time (saved runs use it).
//   expect ...        what the screen or the ports show at this time
//                     (expectation.h); takes no time.
//   shot NAME         the frame on the screen at this time as an indexed PNG,
//                     NAME (.png added when it has no extension); in text
//                     mode the text screen, 720 × 400.
//   record start FILE records the frames presented from this time on (as
//   record stop       --record, by FILE's extension); stop ends it.
// NAME and FILE are one word: no spaces, `;` or `#`.
//   input ends [after N looks]
//                     the program's next look at whether input has ended (a key
//                     wait with no key), at this time after N earlier looks at
//                     it, is told it has: standard input at its end in a saved
//                     run. Takes no time.
//   end               ends the run at this time (status 0), before the program
//                     shows anything more, as a limit or a signal ended the
//                     saved one; what is due by then is taken first.
//   calendar S        the calendar time at machine time 0, in seconds since
//                     1970 UTC (what a saved run's program read as the time of
//                     day); without it, the host's own.
// Times are machine time from the start of the run. A repeat is at most
// kMaxRepeat, a wait at most kMaxWaitNs, the whole script kMaxScriptNs long.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/capture/key_names.h"
#include "host/files/bounded_read.h"
#include "host/launch/expectation.h"

namespace pc {
class InputSink;
}  // namespace pc

namespace host {

struct KeyStep {
    enum class Kind : uint8_t {
        Press,           // key NAME [xN]
        Wait,            // wait
        Close,           // close
        KeyDown,         // key NAME down
        KeyUp,           // key NAME up
        Scancode,        // scancode HH
        Keystroke,       // keystroke
        Move,            // mouse X Y
        ButtonDown,      // mouse B down
        ButtonUp,        // mouse B up
        Click,           // click [B] [xN]
        Polls,           // after N polls
        Mouse,           // mouse present
        Expect,          // expect ...
        Shot,            // shot NAME
        RecordStart,     // record start FILE
        RecordStop,      // record stop
        InputEnds,       // input ends [after N looks]: repeat is N
        Calendar,        // calendar S: in KeyScript::calendar
        End,             // end
        Poke,            // poke SEG:OFF = V
        Colour,          // colour I = R G B
        Joystick,        // joystick [S] X Y: button is the stick (0, 1)
        JoystickPlug,    // joystick [S] plugged|unplugged: button is the stick
        JoystickButton,  // button N down|up: button is N - 1
    };
    Kind kind = Kind::Wait;
    KeyStroke key;         // Press, KeyDown, KeyUp; Scancode: scan; Keystroke: scan and ascii
    uint32_t repeat = 1;   // Press, Click; Polls: N
    uint64_t wait_ns = 0;  // Wait
    int16_t x = 0, y = 0;  // Move
    uint8_t button = 0;    // ButtonDown, ButtonUp, Click: its bit (1 left, 2 right, 4 middle)
    uint16_t segment = 0, offset = 0;  // Poke
    std::array<uint8_t, 3> values{};   // Poke: the byte (values[0]); Colour: R G B
    uint8_t index = 0;                 // Colour: the register
    bool down = false;                 // JoystickButton: pressed; JoystickPlug: plugged
    uint32_t check =
        0;  // Expect: its index in KeyScript::expectations; Shot, RecordStart: in names
};

struct KeyScript {
    std::vector<KeyStep> steps;
    uint64_t duration_ns = 0;               // the machine time after the last step
    bool mouse = false;                     // the machine has a mouse
    uint8_t joysticks = 0;                  // bit S: stick S is named, plugged in from the start
    std::vector<Expectation> expectations;  // in the order they stand
    std::vector<std::string> names;         // of shots and recordings
    std::optional<int64_t> calendar;        // seconds since 1970 at machine time 0
    std::string source;  // the file it was read from, for what a failed check writes; empty: inline
    bool empty() const { return steps.empty(); }
};

struct KeyScriptError {
    int line = 0, column = 0;  // 1-based
    std::string message;
    size_t statements_before = 0;  // statements read whole before the error
    std::string text() const;      // "line L, column C: message"
};

inline constexpr uint32_t kMaxRepeat = 1'000'000;
inline constexpr uint64_t kMaxWaitNs = 86'400'000'000'000;        // a day
inline constexpr uint64_t kMaxScriptNs = 10'000'000'000'000'000;  // 10^7 s, as --seconds
// A saved run writes a line or two per event: an hour of busy mouse work fits.
inline constexpr size_t kMaxKeyScriptBytes = 16 << 20;

// Parses `text`; false with the first error's place and cause.
bool parse_key_script(std::string_view text, KeyScript& script, KeyScriptError& error);

// Reads a script file of at most kMaxKeyScriptBytes (host/files/bounded_read.h):
// a regular file, or a FIFO or device read up to that limit (refused past it),
// its wait said through `on_wait`. A folder is refused.
bool read_key_script_file(const std::string& path, std::string& text, std::string& why,
                          const files::WaitNote& on_wait = {});

// Reads and parses a script file. A mistake in a script is said with its
// place and the word at fault; a file with not one statement of a script is
// named as no key script, its bytes not repeated.
bool load_key_script_file(const std::string& path, KeyScript& script, std::string& why,
                          const files::WaitNote& on_wait = {});

// One input event of a script, at its machine time.
struct ScriptEvent {
    // Expect, Shot, RecordStart, RecordStop and InputEnds are for the host to take at
    // their time; the rest is input.
    enum class Kind : uint8_t {
        Scancode,
        Keystroke,
        Pointer,
        Close,
        Poke,            // the byte a at segment:offset
        Colour,          // register a, to rgb
        Joystick,        // a: the stick; x, y
        JoystickPlug,    // a: the stick; b: plugged
        JoystickButton,  // a: the button (0..3); b: down
        Expect,
        Shot,
        RecordStart,
        RecordStop,
        InputEnds,  // polls: the earlier looks at the input's end to let pass
        End,
    };
    Kind kind = Kind::Scancode;
    uint8_t a = 0, b = 0;  // Scancode: a; Keystroke: ascii a, scan b; Pointer: buttons a
    int16_t x = 0, y = 0;  // Pointer
    uint16_t segment = 0, offset = 0;  // Poke
    std::array<uint8_t, 3> rgb{};      // Colour
    uint64_t at_ns = 0;
    uint32_t polls = 0;  // looks at the input at at_ns to let pass first
    uint32_t check =
        0;  // Expect: its index in KeyScript::expectations; Shot, RecordStart: in names
    bool is_input() const { return kind <= Kind::JoystickButton; }
    void deliver(pc::InputSink& sink) const;  // input only
};

// Plays a script one event at a time: memory does not grow with a count or a
// script's length in time.
class KeyScriptPlayer {
public:
    explicit KeyScriptPlayer(const KeyScript& script) : script_(script) {}
    // The next event, or false when the script has played out.
    bool next(ScriptEvent& event);

private:
    void emit(ScriptEvent::Kind kind, uint8_t a, uint8_t b = 0);
    void emit_pointer();
    void key_down(const KeyStroke& k, bool with_shift);
    void key_up(const KeyStroke& k, bool with_shift);
    bool press(const KeyStep& step);
    void emit_for_host(const KeyStep& step);
    void expand(const KeyStep& step);

    const KeyScript& script_;
    size_t step_ = 0;
    uint32_t repeat_done_ = 0;  // presses of the current step already expanded
    uint64_t at_ = 0;
    uint32_t polls_ = 0;
    int16_t x_ = 160, y_ = 100;  // where the mouse driver starts
    uint8_t buttons_ = 0;
    ScriptEvent queue_[8];  // one press's events
    int queued_ = 0, taken_ = 0;
};

}  // namespace host

// The names these had before the hosts had a namespace of their own,
// kept for programs written against them until the next release.
namespace pc {
using KeyScriptError [[deprecated("now host::KeyScriptError")]] = host::KeyScriptError;
using KeyScriptPlayer [[deprecated("now host::KeyScriptPlayer")]] = host::KeyScriptPlayer;
using KeyScript [[deprecated("now host::KeyScript")]] = host::KeyScript;
using KeyStep [[deprecated("now host::KeyStep")]] = host::KeyStep;
using ScriptEvent [[deprecated("now host::ScriptEvent")]] = host::ScriptEvent;
[[deprecated("now host::kMaxKeyScriptBytes")]] inline constexpr auto kMaxKeyScriptBytes =
    host::kMaxKeyScriptBytes;
[[deprecated("now host::kMaxRepeat")]] inline constexpr auto kMaxRepeat = host::kMaxRepeat;
[[deprecated("now host::kMaxScriptNs")]] inline constexpr auto kMaxScriptNs = host::kMaxScriptNs;
[[deprecated("now host::kMaxWaitNs")]] inline constexpr auto kMaxWaitNs = host::kMaxWaitNs;
template <typename... Args>
[[deprecated("now host::load_key_script_file")]] auto load_key_script_file(Args&&... args)
    -> decltype(host::load_key_script_file(std::forward<Args>(args)...)) {
    return host::load_key_script_file(std::forward<Args>(args)...);
}
template <typename... Args>
[[deprecated("now host::parse_key_script")]] auto parse_key_script(Args&&... args)
    -> decltype(host::parse_key_script(std::forward<Args>(args)...)) {
    return host::parse_key_script(std::forward<Args>(args)...);
}
template <typename... Args>
[[deprecated("now host::read_key_script_file")]] auto read_key_script_file(Args&&... args)
    -> decltype(host::read_key_script_file(std::forward<Args>(args)...)) {
    return host::read_key_script_file(std::forward<Args>(args)...);
}
}  // namespace pc

// The names key scripts give keys, shared by the script reader and the writer
// of saved runs; made from the machine's key table (pc/set1_keys.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace host {

struct KeyStroke {
    uint8_t scan = 0;       // set-1 make code
    bool extended = false;  // sent after E0h
    bool shifted = false;   // typed with Left Shift held
    int ascii = 0;          // the keystroke's ASCII code (0: reported by scan code; -1: none)
};

// `name` read as a key: one printable character (`a`, `A`, `+`: its key, its
// character, and whether Shift types it) or, ignoring case, a named key (Esc,
// Up, F1, Shift, ...). False when it names none.
bool key_by_name(std::string_view name, KeyStroke& key);

// The name of the key with make code `scan` (after E0h when `extended`) whose
// keystroke is `ascii` (-1: none); empty when no name gives exactly that.
std::string key_name(uint8_t scan, bool extended, int ascii);
// A name of the key with that make code, whatever its keystroke; empty when none.
std::string key_name(uint8_t scan, bool extended);

}  // namespace host

// The names these had before the hosts had a namespace of their own,
// kept for programs written against them until the next release.
namespace pc {
using KeyStroke [[deprecated("now host::KeyStroke")]] = host::KeyStroke;
template <typename... Args>
[[deprecated("now host::key_by_name")]] auto key_by_name(Args&&... args)
    -> decltype(host::key_by_name(std::forward<Args>(args)...)) {
    return host::key_by_name(std::forward<Args>(args)...);
}
template <typename... Args>
[[deprecated("now host::key_name")]] auto key_name(Args&&... args)
    -> decltype(host::key_name(std::forward<Args>(args)...)) {
    return host::key_name(std::forward<Args>(args)...);
}
}  // namespace pc

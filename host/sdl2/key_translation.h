// SDL's keys as the PC keyboard and BIOS report them.
//
// Keys are named by SDL scancode, which is the USB HID usage of the key's
// position; the header takes it as a plain number so it needs no SDL.
#pragma once

#include <cstdint>

#include "pc/set1_keys.h"

namespace host {

// The key at an SDL scancode, from the PC's key table (pc/set1_keys.h).
pc::Set1Key set1_key(int sdl_scancode);

// The keystroke's ASCII code when the key itself decides it: Esc 27, Enter 13,
// Backspace 8, Tab 9, Ctrl+letter 1..26 (the letter the layout puts on the key,
// `sdl_keycode`), and 0 for the keys the BIOS reports by scan code alone (cursor
// keys, function keys). -1 when the key types text (its character comes from
// the layout, as text input) or makes no keystroke (Shift, Ctrl, Alt, the locks).
int keydown_ascii(int sdl_scancode, int sdl_keycode, bool ctrl);

}  // namespace host

/*
 * Looks SDL scancodes up in a table built at compile time from pc::kKeys, to give a key's set 1
 * code or the ASCII value of its keystroke.
 */
#include "host/sdl2/key_translation.h"

#include <array>

#include <SDL_scancode.h>

namespace host {

namespace {

// SDL's scancodes are the keys' USB HID usages, the numbers pc/set1_keys.h has.
static_assert(SDL_SCANCODE_A == 4 && SDL_SCANCODE_ESCAPE == 41 && SDL_SCANCODE_KP_ENTER == 88 &&
              SDL_SCANCODE_NONUSBACKSLASH == 100 && SDL_SCANCODE_APPLICATION == 101 &&
              SDL_SCANCODE_LCTRL == 224 && SDL_SCANCODE_RGUI == 231);

constexpr auto kByScancode = [] {
    // Scancodes that no key claims stay null.
    std::array<const pc::KeyInfo*, SDL_NUM_SCANCODES> table{};
    for (const pc::KeyInfo& key : pc::kKeys) table[key.usb_usage] = &key;
    return table;
}();

const pc::KeyInfo* key_at(int sdl_scancode) {
    // Checked before the cast, which would turn a negative code into a huge index.
    if (sdl_scancode < 0 || sdl_scancode >= SDL_NUM_SCANCODES) return nullptr;
    return kByScancode[static_cast<size_t>(sdl_scancode)];
}

}  // namespace

pc::Set1Key set1_key(int sdl_scancode) {
    const pc::KeyInfo* key = key_at(sdl_scancode);
    return key ? key->set1 : pc::Set1Key{};
}

int keydown_ascii(int sdl_scancode, int sdl_keycode, bool ctrl) {
    const pc::KeyInfo* key = key_at(sdl_scancode);
    if (key != nullptr && key->keystroke > 0) return key->keystroke;  // Esc, Enter, Backspace, Tab
    // Ctrl+C gives 1 + ('c' - 'a') = 3. Keys with a fixed code were answered above, so Ctrl does
    // not alter them here.
    if (ctrl && sdl_keycode >= 'a' && sdl_keycode <= 'z') return 1 + (sdl_keycode - 'a');
    if (key == nullptr || key->keystroke == pc::keystroke::kText)
        return -1;  // typed text comes as such
    return key->keystroke == pc::keystroke::kNone ? -1 : 0;
}

}  // namespace host

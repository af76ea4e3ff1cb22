// The PC keyboard's keys: one table from which every host and the key scripts
// take their scan codes.
//
// Each key is known by its place, named as a web page's KeyboardEvent.code
// names it ("KeyA", "ArrowUp", "NumpadEnter"), and by its USB HID usage
// (keyboard page 07h), which is the number SDL gives as its scancode. For each,
// the make code of scan code set 1 (the break code is make | 80h) and whether
// the enhanced keyboard sends E0h before it; what the key types on the US
// layout; the keystroke the BIOS makes of it; and its name in a key script.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace pc {

struct Set1Key {
    uint8_t code = 0;       // set-1 make code; 0 when the PC keyboard has no such key
    bool extended = false;  // sent after an E0h prefix
};

// The keystroke a key makes in the BIOS key buffer.
namespace keystroke {
inline constexpr int16_t kText = -2;     // its character, from the layout (typed text)
inline constexpr int16_t kNone = -1;     // none: Shift, Ctrl, Alt, the locks, the Windows keys
inline constexpr int16_t kScanOnly = 0;  // ASCII 0 with the scan code: cursor and function keys
// Any other value: the ASCII code the key itself gives (Esc 27, Enter 13 ...).
}  // namespace keystroke

struct KeyInfo {
    std::string_view code;  // KeyboardEvent.code
    uint16_t usb_usage;     // USB HID usage, keyboard page
    Set1Key set1;
    char plain, shifted;      // typed on the US layout, without and with Shift; 0 for none
    int16_t keystroke;        // see `keystroke`
    std::string_view script;  // the name a key script gives it (any case); empty for none
};

namespace key_table_detail {
using namespace keystroke;
constexpr KeyInfo k(std::string_view code, uint16_t usage, uint8_t make, bool e0, char plain,
                    char shifted, int16_t stroke, std::string_view script = {}) {
    return {code, usage, {make, e0}, plain, shifted, stroke, script};
}
}  // namespace key_table_detail

// In set-1 order; the keys behind E0h last.
inline constexpr auto kKeys = [] {
    using namespace key_table_detail;
    return std::array{
        k("Escape", 41, 0x01, false, 0, 0, 27, "esc"),
        k("Digit1", 30, 0x02, false, '1', '!', kText),
        k("Digit2", 31, 0x03, false, '2', '@', kText),
        k("Digit3", 32, 0x04, false, '3', '#', kText),
        k("Digit4", 33, 0x05, false, '4', '$', kText),
        k("Digit5", 34, 0x06, false, '5', '%', kText),
        k("Digit6", 35, 0x07, false, '6', '^', kText),
        k("Digit7", 36, 0x08, false, '7', '&', kText),
        k("Digit8", 37, 0x09, false, '8', '*', kText),
        k("Digit9", 38, 0x0A, false, '9', '(', kText),
        k("Digit0", 39, 0x0B, false, '0', ')', kText),
        k("Minus", 45, 0x0C, false, '-', '_', kText),
        k("Equal", 46, 0x0D, false, '=', '+', kText),
        k("Backspace", 42, 0x0E, false, 0, 0, 8, "backspace"),
        k("Tab", 43, 0x0F, false, 0, 0, 9, "tab"),
        k("KeyQ", 20, 0x10, false, 'q', 'Q', kText),
        k("KeyW", 26, 0x11, false, 'w', 'W', kText),
        k("KeyE", 8, 0x12, false, 'e', 'E', kText),
        k("KeyR", 21, 0x13, false, 'r', 'R', kText),
        k("KeyT", 23, 0x14, false, 't', 'T', kText),
        k("KeyY", 28, 0x15, false, 'y', 'Y', kText),
        k("KeyU", 24, 0x16, false, 'u', 'U', kText),
        k("KeyI", 12, 0x17, false, 'i', 'I', kText),
        k("KeyO", 18, 0x18, false, 'o', 'O', kText),
        k("KeyP", 19, 0x19, false, 'p', 'P', kText),
        k("BracketLeft", 47, 0x1A, false, '[', '{', kText),
        k("BracketRight", 48, 0x1B, false, ']', '}', kText),
        k("Enter", 40, 0x1C, false, 0, 0, 13, "enter"),
        k("ControlLeft", 224, 0x1D, false, 0, 0, kNone),
        k("KeyA", 4, 0x1E, false, 'a', 'A', kText),
        k("KeyS", 22, 0x1F, false, 's', 'S', kText),
        k("KeyD", 7, 0x20, false, 'd', 'D', kText),
        k("KeyF", 9, 0x21, false, 'f', 'F', kText),
        k("KeyG", 10, 0x22, false, 'g', 'G', kText),
        k("KeyH", 11, 0x23, false, 'h', 'H', kText),
        k("KeyJ", 13, 0x24, false, 'j', 'J', kText),
        k("KeyK", 14, 0x25, false, 'k', 'K', kText),
        k("KeyL", 15, 0x26, false, 'l', 'L', kText),
        k("Semicolon", 51, 0x27, false, ';', ':', kText),
        k("Quote", 52, 0x28, false, '\'', '"', kText),
        k("Backquote", 53, 0x29, false, '`', '~', kText),
        k("ShiftLeft", 225, 0x2A, false, 0, 0, kNone),
        k("Backslash", 49, 0x2B, false, '\\', '|', kText),
        k("Backslash", 50, 0x2B, false, 0, 0, kText),  // the ISO keyboard's key beside Enter
        k("KeyZ", 29, 0x2C, false, 'z', 'Z', kText),
        k("KeyX", 27, 0x2D, false, 'x', 'X', kText),
        k("KeyC", 6, 0x2E, false, 'c', 'C', kText),
        k("KeyV", 25, 0x2F, false, 'v', 'V', kText),
        k("KeyB", 5, 0x30, false, 'b', 'B', kText),
        k("KeyN", 17, 0x31, false, 'n', 'N', kText),
        k("KeyM", 16, 0x32, false, 'm', 'M', kText),
        k("Comma", 54, 0x33, false, ',', '<', kText),
        k("Period", 55, 0x34, false, '.', '>', kText),
        k("Slash", 56, 0x35, false, '/', '?', kText),
        k("ShiftRight", 229, 0x36, false, 0, 0, kNone),
        k("NumpadMultiply", 85, 0x37, false, 0, 0, kText),
        k("AltLeft", 226, 0x38, false, 0, 0, kNone),
        k("Space", 44, 0x39, false, ' ', 0, kText, "space"),
        k("CapsLock", 57, 0x3A, false, 0, 0, kNone),
        k("F1", 58, 0x3B, false, 0, 0, kScanOnly, "f1"),
        k("F2", 59, 0x3C, false, 0, 0, kScanOnly, "f2"),
        k("F3", 60, 0x3D, false, 0, 0, kScanOnly, "f3"),
        k("F4", 61, 0x3E, false, 0, 0, kScanOnly, "f4"),
        k("F5", 62, 0x3F, false, 0, 0, kScanOnly, "f5"),
        k("F6", 63, 0x40, false, 0, 0, kScanOnly, "f6"),
        k("F7", 64, 0x41, false, 0, 0, kScanOnly, "f7"),
        k("F8", 65, 0x42, false, 0, 0, kScanOnly, "f8"),
        k("F9", 66, 0x43, false, 0, 0, kScanOnly, "f9"),
        k("F10", 67, 0x44, false, 0, 0, kScanOnly, "f10"),
        k("NumLock", 83, 0x45, false, 0, 0, kNone),
        k("ScrollLock", 71, 0x46, false, 0, 0, kNone),
        k("Numpad7", 95, 0x47, false, 0, 0, kText),
        k("Numpad8", 96, 0x48, false, 0, 0, kText),
        k("Numpad9", 97, 0x49, false, 0, 0, kText),
        k("NumpadSubtract", 86, 0x4A, false, 0, 0, kText),
        k("Numpad4", 92, 0x4B, false, 0, 0, kText),
        k("Numpad5", 93, 0x4C, false, 0, 0, kText),
        k("Numpad6", 94, 0x4D, false, 0, 0, kText),
        k("NumpadAdd", 87, 0x4E, false, 0, 0, kText),
        k("Numpad1", 89, 0x4F, false, 0, 0, kText),
        k("Numpad2", 90, 0x50, false, 0, 0, kText),
        k("Numpad3", 91, 0x51, false, 0, 0, kText),
        k("Numpad0", 98, 0x52, false, 0, 0, kText),
        k("NumpadDecimal", 99, 0x53, false, 0, 0, kText),
        k("IntlBackslash", 100, 0x56, false, 0, 0, kText),
        k("F11", 68, 0x57, false, 0, 0, kScanOnly, "f11"),
        k("F12", 69, 0x58, false, 0, 0, kScanOnly, "f12"),
        // The keys the enhanced keyboard added, behind E0h.
        k("NumpadEnter", 88, 0x1C, true, 0, 0, 13),
        k("ControlRight", 228, 0x1D, true, 0, 0, kNone),
        k("NumpadDivide", 84, 0x35, true, 0, 0, kText),
        k("AltRight", 230, 0x38, true, 0, 0, kNone),
        k("Home", 74, 0x47, true, 0, 0, kScanOnly, "home"),
        k("ArrowUp", 82, 0x48, true, 0, 0, kScanOnly, "up"),
        k("PageUp", 75, 0x49, true, 0, 0, kScanOnly, "pgup"),
        k("ArrowLeft", 80, 0x4B, true, 0, 0, kScanOnly, "left"),
        k("ArrowRight", 79, 0x4D, true, 0, 0, kScanOnly, "right"),
        k("End", 77, 0x4F, true, 0, 0, kScanOnly, "end"),
        k("ArrowDown", 81, 0x50, true, 0, 0, kScanOnly, "down"),
        k("PageDown", 78, 0x51, true, 0, 0, kScanOnly, "pgdn"),
        k("Insert", 73, 0x52, true, 0, 0, kScanOnly, "insert"),
        k("Delete", 76, 0x53, true, 0, 0, kScanOnly, "delete"),
        k("MetaLeft", 227, 0x5B, true, 0, 0, kNone),
        k("MetaRight", 231, 0x5C, true, 0, 0, kNone),
        k("ContextMenu", 101, 0x5D, true, 0, 0, kNone),
    };
}();

// The key of a KeyboardEvent.code name, at compile time: a name the table
// lacks stops the build.
consteval Set1Key key(std::string_view code) {
    for (const KeyInfo& k : kKeys)
        if (k.code == code) return k.set1;
    throw "no such key";  // not a constant: the build stops here
}

// The key a key script names (ignoring ASCII case), or null.
const KeyInfo* find_script_key(std::string_view name);

// The set-1 make code of the key that types `ascii` on a US layout (0 when none);
// `shifted` tells whether Shift is needed. Control characters go to the key
// that makes them: Esc, Backspace, Tab, Enter (for CR and LF), Ctrl+letter.
// Used where only characters are known (a terminal), to show the key on port 60h.
uint8_t scancode_for_ascii(uint8_t ascii, bool* shifted = nullptr);

}  // namespace pc

#include "host/capture/key_names.h"

#include <strings.h>

#include <array>

#include "pc/keyboard.h"

namespace pc {

namespace {

struct NamedKey {
    const char* name;
    KeyStroke key;
};

// Written as they read best in a script; matched ignoring case.
constexpr std::array kNamedKeys = {
    NamedKey{"Esc", {0x01, false, false, 27}},      NamedKey{"Enter", {0x1C, false, false, 13}},
    NamedKey{"Space", {0x39, false, false, 32}},    NamedKey{"Tab", {0x0F, false, false, 9}},
    NamedKey{"Backspace", {0x0E, false, false, 8}}, NamedKey{"Up", {0x48, true, false, 0}},
    NamedKey{"Down", {0x50, true, false, 0}},       NamedKey{"Left", {0x4B, true, false, 0}},
    NamedKey{"Right", {0x4D, true, false, 0}},      NamedKey{"Home", {0x47, true, false, 0}},
    NamedKey{"End", {0x4F, true, false, 0}},        NamedKey{"PgUp", {0x49, true, false, 0}},
    NamedKey{"PgDn", {0x51, true, false, 0}},       NamedKey{"Insert", {0x52, true, false, 0}},
    NamedKey{"Delete", {0x53, true, false, 0}},     NamedKey{"F1", {0x3B, false, false, 0}},
    NamedKey{"F2", {0x3C, false, false, 0}},        NamedKey{"F3", {0x3D, false, false, 0}},
    NamedKey{"F4", {0x3E, false, false, 0}},        NamedKey{"F5", {0x3F, false, false, 0}},
    NamedKey{"F6", {0x40, false, false, 0}},        NamedKey{"F7", {0x41, false, false, 0}},
    NamedKey{"F8", {0x42, false, false, 0}},        NamedKey{"F9", {0x43, false, false, 0}},
    NamedKey{"F10", {0x44, false, false, 0}},       NamedKey{"F11", {0x57, false, false, 0}},
    NamedKey{"F12", {0x58, false, false, 0}},       NamedKey{"Shift", {0x2A, false, false, -1}},
    NamedKey{"RShift", {0x36, false, false, -1}},   NamedKey{"Ctrl", {0x1D, false, false, -1}},
    NamedKey{"RCtrl", {0x1D, true, false, -1}},     NamedKey{"Alt", {0x38, false, false, -1}},
    NamedKey{"RAlt", {0x38, true, false, -1}},
};

bool printable_key(uint8_t c, KeyStroke& key) {
    bool shifted = false;
    const uint8_t scan = scancode_for_ascii(c, &shifted);
    if (c <= 32 || c >= 127 || scan == 0) return false;
    key = {scan, false, shifted, c};
    return true;
}

}  // namespace

bool key_by_name(std::string_view name, KeyStroke& key) {
    if (name.size() == 1 && printable_key(static_cast<uint8_t>(name[0]), key)) return true;
    for (const NamedKey& k : kNamedKeys) {
        if (name.size() == std::char_traits<char>::length(k.name) &&
            ::strncasecmp(name.data(), k.name, name.size()) == 0) {
            key = k.key;
            return true;
        }
    }
    return false;
}

std::string key_name(uint8_t scan, bool extended, int ascii) {
    KeyStroke key;
    if (!extended && ascii > 32 && ascii < 127 && printable_key(static_cast<uint8_t>(ascii), key) &&
        key.scan == scan) {
        return std::string(1, static_cast<char>(ascii));
    }
    for (const NamedKey& k : kNamedKeys) {
        if (k.key.scan == scan && k.key.extended == extended && k.key.ascii == ascii) return k.name;
    }
    return {};
}

std::string key_name(uint8_t scan, bool extended) {
    for (const NamedKey& k : kNamedKeys) {
        if (k.key.scan == scan && k.key.extended == extended) return k.name;
    }
    if (extended) return {};
    // The character the key types without Shift.
    for (int c = 33; c < 127; ++c) {
        bool shifted = false;
        if (scancode_for_ascii(static_cast<uint8_t>(c), &shifted) == scan && !shifted)
            return std::string(1, static_cast<char>(c));
    }
    return {};
}

}  // namespace pc

#include "host/capture/key_names.h"

#include "pc/set1_keys.h"

namespace host {

namespace {

// The keys held around others, which no terminal sends on their own: named
// here rather than in the table, whose named keys are those every host sends.
struct Modifier {
    std::string_view name;
    pc::Set1Key key;
};
constexpr Modifier kModifiers[] = {
    {"shift", pc::key("ShiftLeft")},  {"rshift", pc::key("ShiftRight")},
    {"ctrl", pc::key("ControlLeft")}, {"rctrl", pc::key("ControlRight")},
    {"alt", pc::key("AltLeft")},      {"ralt", pc::key("AltRight")},
};

bool same_name(std::string_view a, std::string_view lower_case) {
    if (a.size() != lower_case.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char c = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (c != lower_case[i]) return false;
    }
    return true;
}

bool printable_key(uint8_t c, KeyStroke& key) {
    bool shifted = false;
    const uint8_t scan = pc::scancode_for_ascii(c, &shifted);
    if (c <= 32 || c >= 127 || scan == 0) return false;
    key = {scan, false, shifted, c};
    return true;
}

// The keystroke a named key makes: its own code, 0 for a key reported by
// scan code alone, its character for a key that types one (Space), or none.
int keystroke_of(const pc::KeyInfo& k) {
    if (k.keystroke == pc::keystroke::kText) return static_cast<uint8_t>(k.plain);
    if (k.keystroke == pc::keystroke::kNone) return -1;
    return k.keystroke;
}

}  // namespace

bool key_by_name(std::string_view name, KeyStroke& key) {
    if (name.size() == 1 && printable_key(static_cast<uint8_t>(name[0]), key)) return true;
    for (const Modifier& m : kModifiers) {
        if (same_name(name, m.name)) {
            key = {m.key.code, m.key.extended, false, -1};
            return true;
        }
    }
    const pc::KeyInfo* k = pc::find_script_key(name);
    if (!k) return false;
    key = {k->set1.code, k->set1.extended, false, keystroke_of(*k)};
    return true;
}

std::string key_name(uint8_t scan, bool extended, int ascii) {
    if (ascii < 0) {
        for (const Modifier& m : kModifiers)
            if (m.key.code == scan && m.key.extended == extended) return std::string(m.name);
    }
    KeyStroke key;
    if (!extended && ascii > 32 && ascii < 127 && printable_key(static_cast<uint8_t>(ascii), key) &&
        key.scan == scan) {
        return std::string(1, static_cast<char>(ascii));
    }
    for (const pc::KeyInfo& k : pc::kKeys) {
        if (!k.script.empty() && k.set1.code == scan && k.set1.extended == extended &&
            keystroke_of(k) == ascii)
            return std::string(k.script);
    }
    return {};
}

std::string key_name(uint8_t scan, bool extended) {
    for (const Modifier& m : kModifiers)
        if (m.key.code == scan && m.key.extended == extended) return std::string(m.name);
    for (const pc::KeyInfo& k : pc::kKeys) {
        if (!k.script.empty() && k.set1.code == scan && k.set1.extended == extended)
            return std::string(k.script);
    }
    if (extended) return {};
    // The character the key types without Shift.
    for (const pc::KeyInfo& k : pc::kKeys) {
        if (k.set1.code == scan && !k.set1.extended && k.plain > 32 && k.plain < 127)
            return std::string(1, k.plain);
    }
    return {};
}

}  // namespace host

/*
 * Looks keys up in kKeys by script name or ASCII code; the first match in table order wins.
 */
#include "pc/set1_keys.h"

namespace pc {

namespace {

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

const KeyInfo* find_script_key(std::string_view name) {
    for (const KeyInfo& key : kKeys) {
        if (key.script.empty() || key.script.size() != name.size()) continue;
        bool same = true;
        // Only `name` is folded, so the table's script names must be lower case.
        for (size_t i = 0; i < name.size() && same; ++i) same = lower(name[i]) == key.script[i];
        if (same) return &key;
    }
    return nullptr;
}

uint8_t scancode_for_ascii(uint8_t ascii, bool* shifted) {
    if (shifted) *shifted = false;
    if (ascii == '\n') ascii = '\r';
    // Keys that type nothing hold 0, so without this 0 would match the Escape entry.
    if (ascii == 0) return 0;
    for (const KeyInfo& key : kKeys) {
        if (key.set1.extended) continue;  // the main block's keys come first
        if (key.keystroke == ascii || static_cast<uint8_t>(key.plain) == ascii)
            return key.set1.code;
        if (static_cast<uint8_t>(key.shifted) == ascii) {
            if (shifted) *shifted = true;
            return key.set1.code;
        }
    }
    // Backspace, Tab and Enter (8, 9, 13) have already matched in the table; 3 becomes 'c' and
    // gives 2Eh.
    if (ascii >= 1 && ascii <= 26)
        return scancode_for_ascii(static_cast<uint8_t>('a' + ascii - 1));  // Ctrl+letter
    return 0;
}

}  // namespace pc

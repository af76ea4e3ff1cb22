// The PC's key table (pc/set1_keys.h) for the page, which makes its keys from
// it: one line a key, "CODE MAKE EXTENDED KEYSTROKE" in decimal, e.g.
// "ArrowUp 72 1 0" (see page.js).
#include <emscripten.h>

#include <string>

#include "pc/set1_keys.h"

extern "C" {
EMSCRIPTEN_KEEPALIVE const char* web_key_table() {
    static const std::string table = [] {
        std::string text;
        for (const pc::KeyInfo& key : pc::kKeys) {
            text.append(key.code);
            text += ' ' + std::to_string(key.set1.code) + ' ' + (key.set1.extended ? '1' : '0') +
                    ' ' + std::to_string(key.keystroke) + '\n';
        }
        return text;
    }();
    return table.c_str();
}
}

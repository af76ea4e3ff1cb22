// The launcher's notes (host/terminal/notes.h) in the page: each is said on
// the page's status line (a key script's failed expectation, a shot the page
// cannot write), where the page has no standard error to read.
#include <emscripten.h>

#include "host/terminal/notes.h"

// clang-format off
EM_JS(void, page_note, (const char* text, int length), {
    window.wavePage.note(UTF8ToString(text, length));
});
// clang-format on

namespace host {

void set_note_name(std::string /*name*/) {}

void note(std::string_view line) {
    while (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    page_note(line.data(), static_cast<int>(line.size()));
}

}  // namespace host

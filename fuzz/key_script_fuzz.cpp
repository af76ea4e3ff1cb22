// The --keys script parser on any text: it either parses, giving steps a
// headless run can play, or names a line and column inside the text.
#include <cstdlib>
#include <string_view>

#include "host/launch/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    host::KeyScript script;
    host::KeyScriptError error;
    if (host::parse_key_script(text, script, error)) {
        for (const host::KeyStep& step : script.steps) {
            if (step.kind == host::KeyStep::Kind::Press && step.repeat == 0) std::abort();
        }
        return 0;
    }
    // An error points into the text: its lines count from 1, columns too.
    if (error.line < 1 || error.column < 1 || error.message.empty()) std::abort();
    size_t lines = 1;
    for (const char c : text) lines += c == '\n';
    if (static_cast<size_t>(error.line) > lines) std::abort();
    return 0;
}

// Key scripts read from files (key_script.h), apart from the parser, which
// the page uses on the script it is given.
#include "host/files/bounded_read.h"
#include "host/launch/key_script.h"
#include "host/terminal/notes.h"

namespace host {

bool read_key_script_file(const std::string& path, std::string& text, std::string& why,
                          const files::WaitNote& on_wait) {
    if (files::read_bounded_file(path, kMaxKeyScriptBytes, text, why, on_wait)) return true;
    // "cannot read PATH: REASON", said as the key script it is.
    const std::string prefix = "cannot read " + path + ": ";
    why = "cannot read the key script " + path + ": " +
          (why.rfind(prefix, 0) == 0 ? why.substr(prefix.size()) : why);
    return false;
}

bool load_key_script_file(const std::string& path, KeyScript& script, std::string& why,
                          const files::WaitNote& on_wait) {
    std::string text;
    if (!read_key_script_file(path, text, why, on_wait)) return false;
    KeyScriptError error;
    if (parse_key_script(text, script, error)) return true;
    // Not one statement a script: any file named by mistake (a picture, a
    // password file), whose bytes are not the user's to be shown.
    if (error.statements_before == 0) {
        why = shown(path, 200) + " is not a key script: line " + std::to_string(error.line) +
              ", column " + std::to_string(error.column) + " starts no statement";
    } else {
        why = "key script " + shown(path, 200) + ", " + error.text();
    }
    return false;
}

}  // namespace host

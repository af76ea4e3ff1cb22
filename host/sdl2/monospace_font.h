// Which font file the inspector writes with: the system's monospace face as
// fontconfig matches it (DejaVu Sans Mono on Debian, whatever the user set up
// elsewhere). Found when the inspector first opens, never before: a run that
// does not open it does not load fontconfig's configuration.
#pragma once

#include <string>

namespace host {

// The matched face's file, or empty with `why` saying what was missing.
std::string find_monospace_font(std::string& why);

}  // namespace host

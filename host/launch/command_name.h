// The name a program calls itself by in its help, version, usage and every
// message: the name it was started as, the last part of argv[0] (wave-demo
// when installed, wave_demo in the build tree), so that what it says is what
// the person typed. Its data folder and settings do not depend on it.
#pragma once

#include <string>

namespace host {

// The last part of `argv0` (after its last '/'); `fallback` when there is
// none (no argv[0], an empty one, or one ending in '/').
std::string command_name(const char* argv0, const std::string& fallback);

}  // namespace host

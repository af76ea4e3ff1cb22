#include "host/launch/command_name.h"

#include <string_view>

namespace host {

std::string command_name(const char* argv0, const std::string& fallback) {
    if (argv0 == nullptr) return fallback;
    std::string_view name = argv0;
    if (const size_t slash = name.rfind('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    // A name too long for one line of a message is not one a person typed.
    if (name.empty() || name.size() > 255) return fallback;
    return std::string(name);
}

}  // namespace host

// Opening files by DOS rules on a host whose names are case-sensitive.
#pragma once

#include <cstdio>
#include <string>

namespace pc {

// The name to open for `name`: `name` itself when it exists, else the first
// entry (in byte order) of the same folder whose name matches it ignoring ASCII
// case, else `name` unchanged. Only the last component is matched.
std::string resolve_dos_name(const std::string& name);

}  // namespace pc

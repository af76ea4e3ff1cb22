// Opening files by DOS rules on a host whose names are case-sensitive.
#pragma once

#include <cstdio>
#include <string>

namespace pc {

// The name to open for `name`: `name` itself when it exists, else the first
// entry (in byte order) of the same folder whose name matches it ignoring ASCII
// case, else `name` unchanged. Only the last component is matched.
std::string resolve_dos_name(const std::string& name);

// Opens `path` as C's fopen would with `mode` ("rb", "w", "r+b", "ab" ...),
// but only a regular file: DOS has no FIFOs, and on a FIFO or a terminal a
// program's read would wait for ever for what nobody sends (a device such as
// /dev/zero has no end for its seek to find). The open never blocks. Null with
// errno set (EISDIR for a folder, ENXIO for a FIFO, a device or a socket,
// EINVAL for a mode C does not know) and, for anything that exists but is not
// a file, one line in `refused` naming it.
std::FILE* open_regular_file(const std::string& path, const char* mode, std::string& refused);

}  // namespace pc

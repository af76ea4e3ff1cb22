// Where a program's own files are found when it is not started from their folder.
//
// A DOS program was started from its own folder and opened its files by
// relative names. Here a file opened for reading that is not in the current
// folder (matching case-insensitively) is looked for in each data folder in
// turn, the same way; files opened for writing stay in the current folder.
#pragma once

#include <string>
#include <vector>

namespace pc {

// The folders searched, in order; none until set.
void set_data_folders(std::vector<std::string> folders);
const std::vector<std::string>& data_folders();

// The name to open `name` for reading by: resolve_dos_name(name) when that
// exists; else, for a relative name, its match in the first data folder that
// has one; else resolve_dos_name(name).
std::string find_program_file(const std::string& name);

}  // namespace pc

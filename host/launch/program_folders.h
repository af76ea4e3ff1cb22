// Where a program's data files live: beside its executable (the build tree)
// and in the installed data folder, <prefix>/share/wave-engine/<program>.
#pragma once

#include <string>
#include <vector>

namespace host {

// The folder holding the running executable, without a trailing slash; empty
// when it cannot be known.
std::string executable_folder();

// The data folders of program `name`, in the order they are searched.
std::vector<std::string> program_data_folders(const std::string& name);

}  // namespace host

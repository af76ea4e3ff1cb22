// The folders a run writes into, checked before it starts: a folder that is
// not there is found at the start, not at the first shot an hour into the run.
#pragma once

#include <string>

namespace host {

struct ProgramOptions;

// Empty when every output can be written where it is asked; else one line
// naming the option and the folder, e.g. "--shots: no folder shots/ to write
// the frames into". --dump-state makes its own folder, so only the folder it
// is made in must be there.
std::string output_folder_problem(const ProgramOptions& options);

}  // namespace host

// One program run headless on a key script, every presented frame's state
// dumped into a folder (the program's own --dump-state), its output kept in a
// log beside it so that the diff's one line stays its own.
#pragma once

#include <string>
#include <vector>

namespace wave_diff {

struct RunRequest {
    std::vector<std::string> command;  // the program and its own arguments
    std::string keys;                  // as --keys takes it: a script, or @FILE
    std::string dump_folder;           // made by the program
    std::string log;                   // its standard output and error
};

// Runs it to its end. False with the reason when it could not start, was
// killed, or exited with a status other than 0 (its last line of output named).
bool run_headless(const RunRequest& request, std::string& why);

}  // namespace wave_diff

// Runs a program without a display: the headless host's virtual clock, as fast
// as the processor goes, keys from the options' script, standard output as the
// program prints it. The run ends when the program returns, after the frames or
// machine seconds the options allow, or on Ctrl+C; a recording and a trace are
// finished on every one of these ways out.
#pragma once

#include <functional>

#include "host/launch/program_options.h"

namespace pc {

// The program's status; 0 when a limit ended it; 128 + the signal when one did;
// 2 when a file the options name cannot be created.
int run_headless(const std::function<int()>& program, const ProgramOptions& options,
                 const ProgramInfo& info);

}  // namespace pc

// The entry of every program on the emulated PC:
//
//   int main(int argc, char** argv) {
//       return pc::run_program(argc, argv, {"wave_demo", "Wave demo", "The wave demo"}, [] { return
//       demo(); });
//   }
//
// Reads the command line (program_options.h: --help lists the options), then
// runs `program` on the window host, or with --headless on the headless one,
// with its recording, trace and data folders, and returns its exit status. A
// program run without options behaves as it always has.
#pragma once

#include <functional>

#include "host/launch/program_options.h"

namespace pc {

int run_program(int argc, char** argv, const ProgramInfo& info,
                const std::function<int()>& program);

}  // namespace pc

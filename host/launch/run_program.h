// The entry of every program on the emulated PC:
//
//   int main(int argc, char** argv) {
//       return host::run_program(argc, argv, {"wave_demo", "Wave demo", "The wave demo"},
//                                [] { return demo(); });
//   }
//
// Reads the command line and the environment once (program_options.h: --help
// lists the options), chooses the host (host_choice.h), builds the host stack
// every host is given (host_stack.h), runs `program` on the machine's thread
// (runner.h), finishes its files on every way out (finishers.h, signals.h) and
// returns its exit status (exit_status.h). A program run without options
// behaves as it always has.
#pragma once

#include <functional>

#include "host/launch/program_options.h"

namespace host {

int run_program(int argc, char** argv, const ProgramInfo& info,
                const std::function<int()>& program);

}  // namespace host

// The names these had before the hosts had a namespace of their own,
// kept for programs written against them until the next release.
namespace pc {
[[deprecated("now host::run_program")]] inline int run_program(
    int argc, char** argv, const host::ProgramInfo& info, const std::function<int()>& program) {
    return host::run_program(argc, argv, info, program);
}
}  // namespace pc

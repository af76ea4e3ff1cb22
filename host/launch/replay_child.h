// This program run again, headless, on the input a window's run kept
// (host/capture/input_log.h), as a child process: the machine is exact, so
// the child reaches the same state at every refresh. The program's own stack
// and globals cannot be wound back inside a process; a fresh one replays.
//
// The kept input goes to the child as `--keys @/dev/fd/3` (a memfd), what it
// is to hand back through a pipe on descriptor 4; its standard output goes
// nowhere and its last line on standard error is the reason it failed, if it
// did. A child that has not finished within a minute is killed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/capture/input_log.h"
#include "host/capture/recorder.h"
#include "pc/machine_snapshot.h"

namespace host {

struct ReplayRun {
    std::string program;                        // the name it says in its messages
    std::string script;                         // the kept input
    std::vector<std::string> arguments;         // after --headless --keys @/dev/fd/3
    std::string executable = "/proc/self/exe";  // this program, whatever its name
};

// Runs it to its end; false with the reason. `handed_back`, when given, gets
// what the child wrote on descriptor 4 (at most kMaxSnapshotBytes).
bool run_replay(const ReplayRun& run, std::string* handed_back, std::string& why);

// The state of `refresh` of the run whose input `log` kept, as the inspector
// showed it at that refresh.
bool replay_state(const InputLog& log, const std::string& program, uint64_t refresh,
                  pc::MachineSnapshot& state, std::string& why,
                  const std::string& executable = "/proc/self/exe");

// The frames presented from refresh `from` to machine time `end_ns` of that
// run, recorded into `path` (its extension the format) at `size`.
bool replay_recording(const InputLog& log, const std::string& program, uint64_t from,
                      uint64_t end_ns, const std::string& path, const VideoSize& size,
                      std::string& why);

}  // namespace host

// Enter at a past refresh in the inspector: the run goes on from there. The
// program's own stack and globals cannot be wound back inside its process, so
// once this run's files are finished the process becomes the same program
// again (exec), with the same options, given the run's input up to the end of
// that refresh as its key script and `--goto` to it: it replays there unpaced
// and opens paused in the inspector, and from there the window's keys are the
// program's. Its saved keys (--save-keys) and recordings hold that whole run,
// what was replayed included.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/capture/input_log.h"

namespace host {

// The command line of the run going on from `refresh`: this one's without its
// key script, its checks, --goto and --paused, then `--keys @KEYS --goto REFRESH`.
std::vector<std::string> going_on_command(const std::vector<std::string>& args,
                                          const std::string& keys, uint64_t refresh);

// Replaces the process as above; returns (false, with the reason) only when it cannot.
bool go_on_from(const InputLog& log, uint64_t refresh, const std::vector<std::string>& args,
                std::string& why);

}  // namespace host

// Where a program is shown: the hosts this build has, one entry each, and the
// choice among them (host_choice.h) made from what is found here.
//
//   the window     host/sdl2/run_in_window.h      opened first when it may be
//                                                 chosen: it says why not
//   the terminal   host/terminal_video/run_in_terminal.h   where built
//   headless       headless_stage.h
//
// Linked only into wave_launch, with the window and the terminal.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "host/launch/program_options.h"
#include "host/launch/stage.h"
#include "host/launch/standard_streams.h"

namespace host {

class HostStack;
class KeptSpans;

// What a stage's own keys reach in the run (F10's recording, the trace's
// notes): set once the host stack is built, before the program starts.
struct StageLinks {
    HostStack* stack = nullptr;
    KeptSpans* spans = nullptr;  // Shift+F10's recordings
    uint64_t keep_last_ns = kDefaultKeepLastNs;
    // Enter at a past refresh: the refresh the run is to go on from, once ended.
    std::atomic<uint64_t> go_on_from{kNoRefresh};
    static constexpr uint64_t kNoRefresh = UINT64_MAX;
};

struct ChosenStage {
    UniqueFd keys_terminal;        // the controlling terminal, read for keys; outlives the stage
    std::unique_ptr<Stage> stage;  // null: the run does not start, with `status`
    int status = 0;
};

// Chooses the host, says why when it is not the one asked for, and opens it.
// `options` is completed with the window's settings (kept only for the window).
ChosenStage choose_stage(ProgramOptions& options, const ProgramInfo& info, StandardInput input,
                         StageLinks& links);

}  // namespace host

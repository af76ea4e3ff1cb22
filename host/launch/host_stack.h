// The host stack every run is given, whatever host shows it, bottom to top:
//
//   the host (window, terminal, headless)
//   RecordingHost      --record, and F10 in the window           (host/capture)
//   StateDumpHost      --dump-state                              (host/capture)
//   ScriptedInput      --keys, where the host has input of its own
//   RunControl         signals, --frames, --seconds, stops asked from elsewhere
//
// and the files written about the run beside it (the trace). A new decorator
// plugs in with one line in the constructor (push<ItsHost>(its arguments));
// a file it writes is opened in open(), finished in finish() (which says in
// lines_ what became of it).
#pragma once

#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "host/capture/recording_host.h"
#include "host/capture/state_dump_host.h"
#include "host/capture/trace_writer.h"
#include "host/launch/program_options.h"
#include "host/launch/run_control.h"
#include "host/launch/scripted_input.h"

namespace pc {

class HostStack {
public:
    // `plays_script`: the bottom host has input of its own, and --keys is
    // played on top of it (the headless host plays the script itself).
    HostStack(Host& bottom, const ProgramOptions& options, bool plays_script);
    ~HostStack();  // top first: each layer goes before the one it wraps
    HostStack(const HostStack&) = delete;
    HostStack& operator=(const HostStack&) = delete;

    // Creates the files the options name, before the program starts; false
    // with one line when one cannot be.
    bool open(std::string& why);
    Host& top() { return *control_; }
    RunControl& control() { return *control_; }
    RecordingHost& recorder() { return *recorded_; }
    TraceWriter* trace() { return trace_.get(); }

    // On the machine's thread as the program ends, however it ends: every
    // file finished. Later calls do nothing.
    void finish();
    // When the program could not be stopped (finish() never ran): every file
    // open is named as not finished.
    void give_up();
    // One line per file on what became of it; false when one was not
    // written completely.
    bool report();

private:
    // A decorator on top of the stack so far.
    template <typename Layer, typename... Args>
    Layer& push(Args&&... args) {
        auto layer = std::make_unique<Layer>(*layers_.back(), std::forward<Args>(args)...);
        Layer& made = *layer;
        layers_.push_back(std::move(layer));
        return made;
    }

    const ProgramOptions& options_;
    std::vector<std::unique_ptr<Host>> layers_;  // [0] is a view of the bottom host
    RecordingHost* recorded_ = nullptr;
    StateDumpHost* dumping_ = nullptr;
    RunControl* control_ = nullptr;
    std::unique_ptr<TraceWriter> trace_;
    bool finished_ = false;
    std::vector<std::string> lines_;
    bool failed_ = false;
};

}  // namespace pc

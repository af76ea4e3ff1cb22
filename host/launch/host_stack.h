// The host stack every run is given, whatever host shows it, bottom to top:
//
//   the host (window, terminal, headless)
//   RecordingHost      --record, and F10 in the window           (host/capture)
//   ScriptedInput      --keys, where the host has input of its own
//   RunControl         signals, --frames, --seconds, stops asked from elsewhere
//
// and the files written about the run beside it (the trace). A new writer
// plugs in here: opened in open(), finished in finish(), reported in report().
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/capture/recording_host.h"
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
    HostStack(const HostStack&) = delete;
    HostStack& operator=(const HostStack&) = delete;

    // Creates the files the options name, before the program starts; false
    // with one line when one cannot be.
    bool open(std::string& why);
    Host& top() { return control_; }
    RunControl& control() { return control_; }
    RecordingHost& recorder() { return recorded_; }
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
    const ProgramOptions& options_;
    RecordingHost recorded_;
    std::optional<ScriptedInput> scripted_;
    RunControl control_;
    std::unique_ptr<TraceWriter> trace_;
    bool finished_ = false;
    std::vector<std::string> lines_;
    bool failed_ = false;
};

}  // namespace pc

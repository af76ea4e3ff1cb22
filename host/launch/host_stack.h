// The host stack every run is given, whatever host shows it, bottom to top:
//
//   the host (window, terminal, headless)
//   KeyScriptHost      --keys, played at machine time               (host/launch)
//   KeySavingHost      --save-keys                                  (host/capture)
//   RecordingHost      --record (GIF, MP4, MKV), and F10 in the window
//   ShotsHost          --shots
//   KeyScriptTimes     the script's checks, shots and recordings, taken before
//                      the layers under it see the frame that follows their time
//   StateDumpHost      --dump-state
//   WatchHost          --break: the watchpoints, and what a hit does
//   (the trace)        --trace: the file put in the machine's way as it starts
//   RunControl         signals, --frames, --seconds, stops asked from elsewhere
//
// The machine is handed down it as it starts (Host::attach). What is written
// about a run is made in open() (host/capture/capture_stack.h), since it
// creates files; a new decorator plugs in there with one line
// (push<ItsHost>(its arguments)), and a file it writes is finished in finish()
// (which says in lines_ what became of it).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/capture/capture_stack.h"
#include "host/capture/state_dump_host.h"
#include "host/capture/trace_writer.h"
#include "host/launch/key_script_host.h"
#include "host/launch/program_options.h"
#include "host/launch/run_control.h"
#include "host/launch/watch_host.h"

namespace host {

class HostStack {
public:
    HostStack(pc::Host& bottom, const ProgramOptions& options, const ProgramInfo& info);
    ~HostStack();  // top first: each layer goes before the one it wraps
    HostStack(const HostStack&) = delete;
    HostStack& operator=(const HostStack&) = delete;

    // Creates the files the options name and completes the stack, before the
    // program starts; false with one line when a file cannot be created.
    bool open(std::string& why);
    // After open():
    pc::Host& top() { return *control_; }
    RunControl& control() { return *control_; }
    RecordingHost& recorder() { return capture_.recording(); }
    TraceWriter* trace() { return trace_.get(); }
    // The watchpoints: --break's, and those the inspector sets.
    WatchHost* watch() { return watch_; }

    // On the machine's thread as the program ends, however it ends: every
    // file finished. Later calls do nothing.
    void finish();
    // When the program could not be stopped (finish() never ran): every file
    // open is named as not finished.
    void give_up();
    // One line per file on what became of it; false when one was not
    // written completely.
    bool report();
    // After finish(): an expectation of the key script was not met under --check.
    bool check_failed() const { return check_failed_; }

private:
    // A decorator on top of the stack so far.
    template <typename Layer, typename... Args>
    Layer& push(Args&&... args) {
        auto layer = std::make_unique<Layer>(*layers_.back(), std::forward<Args>(args)...);
        Layer& made = *layer;
        layers_.push_back(std::move(layer));
        return made;
    }

    // A view of a host owned elsewhere (the capture stack's top), as a layer.
    struct View final : pc::ForwardingHost {
        using pc::ForwardingHost::ForwardingHost;
    };

    const ProgramOptions& options_;
    const ProgramInfo info_;
    std::vector<std::unique_ptr<pc::Host>> layers_;  // [0] is a view of the bottom host
    size_t below_capture_ = 1;                       // layers under the capture stack
    CaptureStack capture_;                           // between the key script and the top
    KeyScriptHost* scripted_ = nullptr;
    StateDumpHost* dumping_ = nullptr;
    WatchHost* watch_ = nullptr;
    RunControl* control_ = nullptr;
    std::unique_ptr<TraceWriter> trace_;
    bool finished_ = false;
    std::vector<std::string> lines_;
    bool failed_ = false;
    bool check_failed_ = false;
};

}  // namespace host

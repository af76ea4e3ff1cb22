/*
 * Builds the layers a run's machine talks through and closes their files at the end. The
 * constructor lays the bottom host and the key script, open() adds the rest, and each layer wraps
 * the one pushed before it. finish() or give_up() then settles the files, gathering lines and a
 * failure flag that report() hands out. top() and control() need an open() that succeeded, since
 * RunControl is pushed last.
 */
#include "host/launch/host_stack.h"

#include "host/terminal/notes.h"
#include "pc/machine.h"

namespace host {

namespace {

// The trace file in the machine's way while it runs. Above the layers with
// rings of their own (the state dumps, the inspector), which pass it what
// they see.
class TraceTap final : public pc::ForwardingHost {
public:
    TraceTap(pc::Host& inner, TraceWriter& writer) : pc::ForwardingHost(inner), writer_(writer) {}

private:
    // The tap is set when the machine is attached and taken out when it detaches, so the writer is
    // tied to its trace only in between.
    void attached(pc::Machine& machine) override { writer_.tap(machine.trace(), machine.clock()); }
    void detaching(pc::Machine& machine) override { writer_.untap(machine.trace()); }

    TraceWriter& writer_;
};

}  // namespace

// The options are held by reference and read again in open() and give_up(), so they must outlive
// the stack; the program's info is copied.
HostStack::HostStack(pc::Host& bottom, const ProgramOptions& options, const ProgramInfo& info)
    : options_(options), info_(info) {
    // push() wraps the last layer, so the list needs a first one; the view supplies it without
    // owning the bottom host.
    layers_.push_back(std::make_unique<View>(bottom));
    if (!options.run.keys.empty())
        scripted_ = &push<KeyScriptHost>(options.run.keys, CheckOptions{options.run.check});
}

// The trace writer is a member, so it is still there when the tap that refers to it is popped
// here.
HostStack::~HostStack() {
    // Top first: the layers above the capture stack, then (as members go) the
    // capture stack, then the layers below it.
    while (layers_.size() > below_capture_) layers_.pop_back();
}

bool HostStack::open(std::string& why) {
    // Counted before anything is added: 1, or 2 with a key script. The destructor stops popping at
    // this number.
    below_capture_ = layers_.size();
    if (!capture_.wrap(*layers_.back(), capture_options(options_, info_), why)) return false;
    layers_.push_back(std::make_unique<View>(capture_.top()));
    if (scripted_) {
        push<KeyScriptTimes>(*scripted_);
        RecordingHost& recorder = capture_.recording();
        // The script starts and stops the same recorder that the rest of the stack uses, so a
        // recording already running is refused rather than replaced.
        scripted_->set_recorder({[&recorder](const std::string& path, std::string& why) {
                                     if (recorder.recording()) {
                                         why = "already recording to " + recorder.named();
                                         return false;
                                     }
                                     return recorder.start(path, why);
                                 },
                                 [&recorder](std::string& why) {
                                     if (!recorder.recording()) {
                                         note("key script: record stop: nothing was recording");
                                         return true;  // nothing lost
                                     }
                                     // The name is taken while the recording is still open, for
                                     // the note after it.
                                     const std::string path = recorder.named();
                                     if (!recorder.stop(why)) return false;
                                     note("recording saved to " + path);
                                     return true;
                                 }});
    }
    if (options_.dump_frames)
        dumping_ = &push<StateDumpHost>(*options_.dump_frames, options_.dump_folder);
    watch_ = &push<WatchHost>(options_.breaks, options_.dump_frames ? options_.dump_folder : "");
    if (dumping_) watch_->set_palette_history(dumping_->palette_history());
    if (!options_.trace.empty()) {
        trace_ = std::make_unique<TraceWriter>(options_.trace_kinds);
        if (!trace_->open(options_.trace, why)) return false;
        push<TraceTap>(*trace_);
    }
    control_ = &push<RunControl>(RunLimits{options_.run.frames, options_.run.seconds_ns});
    return true;
}

// The flag is shared with give_up(): whichever comes first settles the files, and the other does
// nothing.
void HostStack::finish() {
    if (finished_) return;
    finished_ = true;
    if (scripted_) {
        // A missed expectation and a file not written whole are kept apart: check_failed() tells
        // of the first, report() of the second.
        if (!scripted_->finish()) check_failed_ = true;
        if (!scripted_->files_whole()) failed_ = true;
    }
    std::string why;
    RecordingHost& recorded = capture_.recording();
    // A recording still running is stopped here, ahead of the capture stack's own finish, so that
    // its line comes first.
    if (recorded.recording()) {
        const std::string path = recorded.named();
        if (!recorded.stop(why)) {
            lines_.push_back(why);
            // control_ is null when open() failed before its last step.
            if (control_ && control_->frames_shown() > 0) failed_ = true;  // no frame: no failure
        } else {
            lines_.push_back("recording saved to " + path);
        }
    }
    // Has to be said before capture_.finish().
    if (control_ && control_->ended_run()) capture_.ended_from_outside();
    const CaptureStack::Finished done = capture_.finish();
    for (const std::string& line : done.notes) lines_.push_back(line);
    if (!done.files_whole) failed_ = true;
    if (dumping_ && !dumping_->finish(why)) {
        lines_.push_back("dump-state: " + why);
        failed_ = true;
    }
    if (trace_ && !trace_->close(why)) {
        lines_.push_back(why);
        failed_ = true;
    }
}

// Touches no layer and closes nothing; it names each output from the options alone.
void HostStack::give_up() {
    if (finished_) return;
    finished_ = true;
    for (const auto& [option, path] : options_.outputs()) {
        lines_.push_back(path + " is not complete: the program did not stop in time");
        failed_ = true;
    }
}

bool HostStack::report() {
    for (const std::string& line : lines_) note(line);
    // A second call prints nothing again, but its answer stays the same because failed_ is kept.
    lines_.clear();
    return !failed_;
}

}  // namespace host

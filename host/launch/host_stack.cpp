#include "host/launch/host_stack.h"

#include "host/launch/notes.h"

namespace pc {

HostStack::HostStack(Host& bottom, const ProgramOptions& options, bool plays_script)
    : options_(options) {
    layers_.push_back(std::make_unique<ForwardingHost>(bottom));
    recorded_ = &push<RecordingHost>();
    if (options.dump_frames)
        dumping_ = &push<StateDumpHost>(*options.dump_frames, options.dump_folder);
    if (plays_script && !options.run.keys.steps.empty()) push<ScriptedInput>(options.run.keys);
    control_ = &push<RunControl>(RunLimits{options.run.frames, options.run.seconds_ns});
}

HostStack::~HostStack() {
    while (!layers_.empty()) layers_.pop_back();
}

bool HostStack::open(std::string& why) {
    if (!options_.record.empty() && !recorded_->start(options_.record, why)) return false;
    if (!options_.trace.empty()) {
        trace_ = std::make_unique<TraceWriter>(options_.trace_kinds);
        if (!trace_->open(options_.trace, why)) return false;
    }
    return true;
}

void HostStack::finish() {
    if (finished_) return;
    finished_ = true;
    std::string why;
    if (recorded_->recording()) {
        const std::string path = recorded_->recorder().path();
        if (!recorded_->stop(why)) {
            lines_.push_back(why);
            if (control_->frames_shown() > 0) failed_ = true;  // no frame to record is no failure
        } else {
            lines_.push_back("recording saved to " + path);
        }
    }
    if (dumping_ && !dumping_->finish(why)) {
        lines_.push_back("dump-state: " + why);
        failed_ = true;
    }
    if (trace_ && !trace_->close(why)) {
        lines_.push_back(why);
        failed_ = true;
    }
}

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
    lines_.clear();
    return !failed_;
}

}  // namespace pc

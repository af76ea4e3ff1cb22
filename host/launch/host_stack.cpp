#include "host/launch/host_stack.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/capture/snapshot_wire.h"
#include "host/capture/state_dump.h"
#include "host/terminal/notes.h"
#include "pc/input_status.h"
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
    void attached(pc::Machine& machine) override { writer_.tap(machine.trace(), machine.clock()); }
    void detaching(pc::Machine& machine) override { writer_.untap(machine.trace()); }

    TraceWriter& writer_;
};

// All of `bytes` to `fd`, through short writes and interruptions.
bool write_whole(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

HostStack::HostStack(pc::Host& bottom, const ProgramOptions& options, const ProgramInfo& info)
    : options_(options), info_(info) {
    layers_.push_back(std::make_unique<View>(bottom));
    if (!options.run.keys.empty())
        scripted_ = &push<KeyScriptHost>(options.run.keys, CheckOptions{options.run.check});
}

HostStack::~HostStack() {
    // Top first: the layers above the capture stack, then (as members go) the
    // capture stack, then the layers below it.
    while (layers_.size() > below_capture_) layers_.pop_back();
}

bool HostStack::open(std::string& why) {
    below_capture_ = layers_.size();
    CaptureOptions capture = capture_options(options_, info_);
    if (options_.keep_input) {
        kept_ = std::make_unique<InputLog>();
        capture.keep_input = kept_.get();
    }
    if (options_.record_from) capture.record.clear();  // started at its refresh, above
    if (!capture_.wrap(*layers_.back(), capture, why)) return false;
    layers_.push_back(std::make_unique<View>(capture_.top()));
    if (scripted_) {
        push<KeyScriptTimes>(*scripted_);
        RecordingHost& recorder = capture_.recording();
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
                                     const std::string path = recorder.named();
                                     if (!recorder.stop(why)) return false;
                                     note("recording saved to " + path);
                                     return true;
                                 }});
    }
    if (options_.record_from) {
        delayed_record_ =
            &push<DelayedRecordHost>(capture_.recording(), options_.record,
                                     *options_.record_from * pc::RetraceTiming::kFrameNs);
    }
    if (options_.dump_frames)
        dumping_ = &push<StateDumpHost>(*options_.dump_frames, options_.dump_folder);
    watch_ = &push<WatchHost>(options_.breaks, options_.dump_frames ? options_.dump_folder : "");
    if (dumping_) watch_->set_palette_history(dumping_->palette_history());
    std::optional<uint64_t> frames = options_.run.frames;
    if (options_.goto_refresh && !options_.keep_input) {
        refresh_state_ = &push<RefreshStateHost>(*options_.goto_refresh);
        // The run ends as its refresh does.
        frames = std::min(frames.value_or(UINT64_MAX), *options_.goto_refresh + 1);
    }
    if (!options_.trace.empty()) {
        trace_ = std::make_unique<TraceWriter>(options_.trace_kinds);
        if (!trace_->open(options_.trace, why)) return false;
        push<TraceTap>(*trace_);
    }
    control_ = &push<RunControl>(RunLimits{frames, options_.run.seconds_ns});
    return true;
}

void HostStack::finish() {
    if (finished_) return;
    finished_ = true;
    if (control_) ended_at_ns_ = control_->clock().now_ns();
    if (scripted_) {
        if (!scripted_->finish()) check_failed_ = true;
        if (!scripted_->files_whole()) failed_ = true;
    }
    std::string why;
    RecordingHost& recorded = capture_.recording();
    if (recorded.recording()) {
        const std::string path = recorded.named();
        if (!recorded.stop(why)) {
            lines_.push_back(why);
            if (control_ && control_->frames_shown() > 0) failed_ = true;  // no frame: no failure
        } else {
            lines_.push_back("recording saved to " + path);
        }
    }
    if (control_ && control_->ended_run()) capture_.ended_from_outside();
    const CaptureStack::Finished done = capture_.finish();
    for (const std::string& line : done.notes) lines_.push_back(line);
    if (!done.files_whole) failed_ = true;
    if (delayed_record_ && !delayed_record_->failure().empty()) {
        lines_.push_back("record: " + delayed_record_->failure());
        failed_ = true;
    } else if (delayed_record_ && !delayed_record_->started()) {
        lines_.push_back("record: nothing recorded to " + options_.record +
                         ": the run ended before refresh " + std::to_string(*options_.record_from));
    }
    if (refresh_state_ && !write_refresh_state(why)) {
        lines_.push_back("goto: " + why);
        failed_ = true;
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

bool HostStack::write_refresh_state(std::string& why) {
    const std::optional<pc::MachineSnapshot> state = refresh_state_->state();
    if (!state) {
        why = "the run ended before the machine started";
        return false;
    }
    if (options_.state_fd >= 0) {
        const std::string bytes = encode_snapshot(*state);
        if (!write_whole(options_.state_fd, bytes)) {
            why = std::string("cannot write the state to descriptor ") +
                  std::to_string(options_.state_fd) + ": " + std::strerror(errno);
            return false;
        }
        ::close(options_.state_fd);
    }
    if (options_.dump_frames) {
        if (mkdir(options_.dump_folder.c_str(), 0755) != 0 && errno != EEXIST) {
            why = "cannot make " + options_.dump_folder + ": " + std::strerror(errno);
            return false;
        }
        char name[40];
        std::snprintf(name, sizeof name, "/refresh-%06llu",
                      static_cast<unsigned long long>(refresh_state_->refresh()));
        if (!write_machine_state(*state, options_.dump_folder + name, why)) return false;
    }
    return true;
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

}  // namespace host

#include "host/capture/recording_host.h"

#include "pc/text_reduction.h"

namespace host {

RecordingHost::~RecordingHost() {
    if (!recording()) return;
    std::string why;
    if (!stop(why)) inner().write_diagnostic("record: " + why + "\n");
}

bool RecordingHost::start(const std::string& path, std::string& why) {
    if (recording()) {
        why = "a recording is already open";
        return false;
    }
    recorder_ = start_recorder(path, record_format_for(path), video_size_, why);
    if (!recorder_) return false;
    path_ = path;
    return true;
}

bool RecordingHost::stop(std::string& why) {
    if (!recorder_) return true;
    const bool whole = recorder_->finish(machine_time(), why);
    recorder_.reset();
    return whole;
}

void RecordingHost::present(const pc::Frame& frame) {
    if (recorder_) recorder_->add(frame, machine_time());
    pc::ForwardingHost::present(frame);
}

void RecordingHost::present_text(const pc::TextFrame& frame) {
    if (recorder_) {
        if (!reduced_) reduced_ = std::make_unique<uint8_t[]>(pc::kScreenBytes);
        recorder_->add(pc::reduced_text_frame(frame, reduced_.get()), machine_time());
    }
    pc::ForwardingHost::present_text(frame);
}

bool RecordingHost::wants_sound() const {
    return (recorder_ && recorder_->wants_sound()) || pc::ForwardingHost::wants_sound();
}

void RecordingHost::play_samples(const int16_t* samples, size_t count) {
    if (recorder_) recorder_->add_samples(samples, count);
    pc::ForwardingHost::play_samples(samples, count);
}

}  // namespace host

/*
 * Sits between the machine and another host, handing frames and sound to a recorder while one is
 * open and forwarding them either way. Sound comes through play_samples() when the machine makes
 * it, else from give_silence(), which runs before each frame and before finish() so that the sound
 * reaches the same machine time.
 */
#include "host/capture/recording_host.h"

#include <algorithm>
#include <vector>

#include "pc/input_status.h"
#include "pc/machine.h"
#include "pc/sound_rate.h"
#include "pc/text_reduction.h"

namespace host {

// With no caller to take the reason, a failed finish goes to the inner host's diagnostics, so that
// host must outlive this one.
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
    // Empty makes give_silence() choose a new first sample instead of going on from the last
    // recording's.
    silent_next_.reset();
    return true;
}

bool RecordingHost::stop(std::string& why) {
    if (!recorder_) return true;
    // The sound up to now, made and handed over before the end.
    if (machine() && machine_makes_sound()) machine()->flush_sound();
    give_silence();
    const bool whole = recorder_->finish(machine_time(), why);
    // Dropped even when finish() failed, so a new recording can start.
    recorder_.reset();
    return whole;
}

void RecordingHost::present(const pc::Frame& frame) {
    give_silence();
    if (recorder_) recorder_->add(frame, machine_time());
    pc::ForwardingHost::present(frame);
}

void RecordingHost::present_text(const pc::TextFrame& frame) {
    give_silence();
    if (recorder_) {
        if (!reduced_) reduced_ = std::make_unique<uint8_t[]>(pc::kScreenBytes);
        recorder_->add(pc::reduced_text_frame(frame, reduced_.get()), machine_time());
    }
    pc::ForwardingHost::present_text(frame);
}

bool RecordingHost::wants_sound() const {
    return (recorder_ && recorder_->wants_sound()) || sound_for_later_ ||
           pc::ForwardingHost::wants_sound();
}

bool RecordingHost::machine_makes_sound() const {
    return machine() && machine()->makes_sound();
}

void RecordingHost::give_silence() {
    if (!recorder_ || !recorder_->wants_sound() || !machine() || machine_makes_sound()) return;
    const uint64_t now = machine_time();
    // From the start of the refresh the recording starts in, as the machine's would.
    constexpr uint64_t kRefreshNs = pc::RetraceTiming::kFrameNs;
    if (!silent_next_) silent_next_ = pc::samples_due(now / kRefreshNs * kRefreshNs);
    const uint64_t due = pc::samples_due(now);
    static const std::vector<int16_t> kSecond(pc::kSampleHz, 0);
    // At most a second a call, the length of the shared zero buffer: 120 000 samples due go as 48
    // 000, 48 000 and 24 000.
    while (*silent_next_ < due) {
        const size_t count =
            static_cast<size_t>(std::min<uint64_t>(due - *silent_next_, kSecond.size()));
        recorder_->add_samples(kSecond.data(), count, *silent_next_);
        *silent_next_ += count;
    }
}

void RecordingHost::play_samples(const int16_t* samples, size_t count) {
    // made() is taken to count this batch already: with 4800 made and 800 given, the first is
    // sample 4000.
    if (recorder_ && machine())
        recorder_->add_samples(samples, count, machine()->sound().made() - count);
    pc::ForwardingHost::play_samples(samples, count);
}

}  // namespace host

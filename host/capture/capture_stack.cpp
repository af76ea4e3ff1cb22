/*
 * Stacks the optional capture layers over a host, each built on the one below, and closes them at
 * the end of a run. wrap() must come before top(), which falls back on the recording layer when
 * there are no shots.
 */
#include "host/capture/capture_stack.h"

namespace host {

bool CaptureStack::wrap(pc::Host& host, const CaptureOptions& options, std::string& why) {
    pc::Host* below = &host;
    if (!options.save_keys.empty()) {
        below = &saved_.emplace(*below);
        if (!saved_->start(options.save_keys, options.program, why, options.save_checks_every))
            return false;
    }
    // Built even when no recording is asked for, since top() and the shots layer depend on it.
    recording_.emplace(*below, options.record_size, options.sound_for_later);
    if (!options.record.empty() && !recording_->start(options.record, why)) {
        if (saved_) saved_->discard();  // no run: no script either
        return false;
    }
    if (!options.shots.empty()) shots_.emplace(*recording_, options.shots, options.shots_folder);
    return true;
}

pc::Host& CaptureStack::top() {
    if (shots_) return *shots_;
    return *recording_;
}

CaptureStack::Finished CaptureStack::finish() {
    Finished done;
    std::string why;
    // A failed recording adds a note but leaves files_whole true.
    if (recording_ && recording_->recording() && !recording_->stop(why))
        done.notes.push_back("record: " + why);
    if (saved_ && !saved_->finish(why)) {
        done.notes.push_back("save-keys: " + why);
        done.files_whole = false;
    }
    if (shots_ && !shots_said_ && !shots_->ok(why)) {
        done.notes.push_back("shots: " + why);
        done.files_whole = false;
        shots_said_ = true;  // the layer stays: the machine and the layers above still hold it
    }
    return done;
}

}  // namespace host

// What is written about a run, put around any host in one place: the saved
// keys nearest the host (they see what reaches the program), then the
// recording, then the shots. Every host is wrapped alike:
//
//   CaptureStack capture;
//   if (!capture.wrap(host, options, why)) ...;   // a file cannot be created
//   Machine machine(capture.top());
//   ...
//   const CaptureStack::Finished done = capture.finish();  // before the machine goes
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/capture/key_saving_host.h"
#include "host/capture/recording_host.h"
#include "host/capture/shots_host.h"

namespace host {

struct CaptureOptions {
    std::string program;  // the program's name, for the saved script's notes
    std::string record;   // recorded from the start; empty: only when asked (F10)
    VideoSize record_size;
    bool sound_for_later = false;    // a recording may start later (F10, `record start`): its sound
    std::string save_keys;           // empty: not saved
    uint64_t save_checks_every = 0;  // refreshes between the saved script's checks; 0: none
    FrameList shots;
    std::string shots_folder;
};

class CaptureStack {
public:
    // Wraps `host` as `options` ask; false with one line in `why` when a file
    // cannot be created (nothing is then left behind).
    bool wrap(pc::Host& host, const CaptureOptions& options, std::string& why);
    // What the machine is given.
    pc::Host& top();
    // Always there, recording or not: F10 starts and stops it.
    RecordingHost& recording() { return *recording_; }

    struct Finished {
        std::vector<std::string> notes;  // one line each, "record: ...", "save-keys: ..."
        bool files_whole = true;         // false: saved keys or shots could not be written
    };
    // Ends the recording and the saved keys at machine time now; call while
    // the machine keeps time. Later calls find nothing more to do.
    Finished finish();
    // Before finish(): the run was ended from outside the program; the saved
    // keys say so (`end`).
    void ended_from_outside() {
        if (saved_) saved_->ended_from_outside();
    }

private:
    std::optional<KeySavingHost> saved_;
    std::optional<RecordingHost> recording_;
    std::optional<ShotsHost> shots_;
    bool shots_said_ = false;  // its failure is told once
};

}  // namespace host

// The names these had before the hosts had a namespace of their own,
// kept for programs written against them until the next release.
namespace pc {
using CaptureOptions [[deprecated("now host::CaptureOptions")]] = host::CaptureOptions;
using CaptureStack [[deprecated("now host::CaptureStack")]] = host::CaptureStack;
}  // namespace pc

// A host that records every frame presented through it, at machine time, then
// passes it on: to a GIF, an MP4 or an MKV, chosen by the file's extension
// (recorder.h). Wrap the window host or the headless one:
//
//   SdlHost window(title);
//   RecordingHost recorded(window);
//   Machine machine(recorded, options);
//   recorded.start("recording-0001.mp4", why);  // at any time, e.g. on F10
//   ...
//   recorded.stop(why);                          // or let it go out of scope
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/capture/recorder.h"
#include "pc/forwarding_host.h"

namespace host {

class RecordingHost final : public pc::ForwardingHost {
public:
    // `sound_for_later`: a recording may start after the machine (F10, a key
    // script's `record start`), so the machine makes its sound from the start.
    explicit RecordingHost(pc::Host& inner, VideoSize video_size = {}, bool sound_for_later = false)
        : pc::ForwardingHost(inner), video_size_(video_size), sound_for_later_(sound_for_later) {}
    ~RecordingHost() override;

    // Starts recording to `path` from the next frame, in the format its
    // extension names; false with the reason.
    bool start(const std::string& path, std::string& why);
    // Ends the recording now (machine time); false with the reason.
    bool stop(std::string& why);
    bool recording() const { return recorder_ != nullptr; }
    const std::string& path() const { return path_; }
    // The path, with the file a link led to, while recording: for messages.
    std::string named() const { return recorder_ ? recorder_->named() : path_; }

    void present(const pc::Frame& frame) override;
    // The text screen is recorded as mode 13h is, at the recording's size
    // (text_reduction.h).
    bool shows_text_screen() const override { return true; }
    void present_text(const pc::TextFrame& frame) override;
    // A recording of the sound (started before the machine) asks for it. A
    // recording started while the machine makes none is given silence, on
    // the machine's sample clock.
    bool wants_sound() const override;
    void play_samples(const int16_t* samples, size_t count) override;

private:
    bool machine_makes_sound() const;
    // The samples due by now as silence, when the machine makes none.
    void give_silence();

    VideoSize video_size_;
    bool sound_for_later_;
    std::optional<uint64_t> silent_next_;  // the next silent sample to give
    std::unique_ptr<Recorder> recorder_;
    std::string path_;
    std::unique_ptr<uint8_t[]> reduced_;  // the text screen as a frame, once there is one
};

}  // namespace host

// The names these had before the hosts had a namespace of their own,
// kept for programs written against them until the next release.
namespace pc {
using RecordingHost [[deprecated("now host::RecordingHost")]] = host::RecordingHost;
}  // namespace pc

// A recording of the frames a program presents, at machine time: one
// interface over the five writers, chosen by the file's extension.
//   * GIF (gif_recorder.h): 50 Hz slots, every frame's own colours, streamed.
//   * MP4 (video_recorder.h): H.264, scaled to VideoSize, shown at 4:3; AAC sound.
//   * MKV (video_recorder.h): FFV1, the 320 × 200 frames losslessly; FLAC sound.
//   * APNG (apng_recorder.h): every frame exactly, truecolour, at its refresh.
//   * WAV (wav_recorder.h): the sound alone, 16-bit PCM at 48 kHz.
// Each is written under a temporary name beside the file and renamed over it
// when finished, so a failed or killed run leaves an earlier file as it was;
// what a killed run leaves in the temporary decodes up to its last whole frame
// (MP4: up to its last fragment, a second or less).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "pc/host.h"

namespace host {

enum class RecordFormat : uint8_t { Gif, Mp4, Mkv, Apng, Wav };

// The format a file's name asks for: .mp4, .mkv, .png and .apng, .wav (any
// case), else GIF.
RecordFormat record_format_for(const std::string& path);
// "gif", "mp4", "mkv", "png", "wav": the extension of a recording in that format.
const char* record_extension(RecordFormat format);

// An MP4's picture. H.264 in 4:2:0 halves the colour planes both ways, so the
// sides are even, from 2 to kMaxSide.
struct VideoSize {
    static constexpr int kMaxSide = 8192;
    int width = 1440, height = 1080;
    bool fits_mp4() const {
        return width >= 2 && height >= 2 && width <= kMaxSide && height <= kMaxSide &&
               width % 2 == 0 && height % 2 == 0;
    }
};

class Recorder {
public:
    virtual ~Recorder() = default;
    // The frame presented at `machine_ns` (never earlier than the previous one's).
    virtual void add(const pc::Frame& frame, uint64_t machine_ns) = 0;
    // Ends the recording at `machine_ns`: writes the last frame, finishes and
    // names the file. False with the reason, in one line naming the file, when
    // it could not be written whole or no frame was shown (then the name keeps
    // what it had). Later calls do nothing.
    virtual bool finish(uint64_t machine_ns, std::string& why) = 0;
    // A recording of the sound asks for it, and is given the machine's
    // samples: `count` of them, the first sample `first` of the machine's
    // sample clock (n at n / 48 000 s of machine time), each call following the last.
    virtual bool wants_sound() const { return false; }
    virtual void add_samples(const int16_t* /*samples*/, size_t /*count*/, uint64_t /*first*/) {}

    // The frames written so far (a GIF's images, a video's frames).
    uint64_t frames_written() const { return frames_; }
    const std::string& path() const { return path_; }
    // The path, with the file a link led to ("x.gif (a link to ...)"), for messages.
    virtual std::string named() const = 0;

protected:
    // The end of finish(): whether the file is to be given the name. False
    // with the reason when no frame was shown or after `error`; the file is
    // then dropped and the name keeps what it had.
    bool ready_to_name(bool shown, const std::string& error, std::string& why) const {
        if (shown && error.empty()) return true;
        why = shown ? error : "no frame was shown, so " + path_ + " was not written";
        return false;
    }

    std::string path_;
    uint64_t frames_ = 0;
};

// Starts recording to `path` in `format` (`size` is the MP4's); null with the
// reason when the file or the encoder cannot be made.
std::unique_ptr<Recorder> start_recorder(const std::string& path, RecordFormat format,
                                         VideoSize size, std::string& why);

}  // namespace host

// The names these had before the hosts had a namespace of their own,
// kept for programs written against them until the next release.
namespace pc {
using RecordFormat [[deprecated("now host::RecordFormat")]] = host::RecordFormat;
using Recorder [[deprecated("now host::Recorder")]] = host::Recorder;
using VideoSize [[deprecated("now host::VideoSize")]] = host::VideoSize;
template <typename... Args>
[[deprecated("now host::record_extension")]] auto record_extension(Args&&... args)
    -> decltype(host::record_extension(std::forward<Args>(args)...)) {
    return host::record_extension(std::forward<Args>(args)...);
}
template <typename... Args>
[[deprecated("now host::record_format_for")]] auto record_format_for(Args&&... args)
    -> decltype(host::record_format_for(std::forward<Args>(args)...)) {
    return host::record_format_for(std::forward<Args>(args)...);
}
template <typename... Args>
[[deprecated("now host::start_recorder")]] auto start_recorder(Args&&... args)
    -> decltype(host::start_recorder(std::forward<Args>(args)...)) {
    return host::start_recorder(std::forward<Args>(args)...);
}
}  // namespace pc

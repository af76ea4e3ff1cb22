// Records the frames a program presents to a video file through FFmpeg's
// libraries, streamed as the run goes (memory does not grow with its length).
//
// Time is the adapter's own: mode 13h refreshes every 800 × 449 dots of the
// 25.175 MHz clock, 1796/125875 s, so the time base is 1/125875 s and a frame
// shown at refresh k of the recording has the timestamp k × 1796. A frame is
// the one presented last in its refresh; one that stays on screen for several
// refreshes is written once and lasts that many. Two formats:
//   * MP4: H.264 (libx264), yuv420p, the picture scaled by nearest neighbour
//     to 1440 × 1080 (or the size asked for) straight into its planes
//     (yuv_planes.h), shown at 4:3; BT.709 colours, limited range. x264 preset
//     "veryfast", tune "animation", CRF 12, no B-frames: the pixels' edges
//     stay sharp (see README for the bitrates measured). Its threads follow
//     the size, and a size this machine would not keep up with is refused
//     (mp4_pace.h).
//   * MKV: FFV1 (version 3, range coder), lossless: the 320 × 200 frames
//     themselves as 8-bit RGB (the DAC's 6 bits widened as the window shows
//     them), with a 5:6 sample aspect ratio so players show them at 4:3.
//     Decoding gives every frame back bit for bit.
// The file is written under a temporary name and renamed when finished
// (replacing_file.h); a recording with no frame leaves what had the name. Both
// containers go to the file as the run goes, so that the temporary a killed
// run leaves decodes: the MP4 fragmented (a fragment of a second or less at
// a time, each with its own index, the first with the file's), the MKV a
// cluster at a time (one a frame: every FFV1 frame is a key frame), each
// written out whole as soon as it is closed.
//
// Sound: the machine's samples go in a track beside the frames (audio_track.h:
// AAC in the MP4, FLAC in the MKV), from the sample at the start of the first
// frame's refresh (sound_from_first_frame.h) to the end of the last frame's,
// counted on the machine's sample clock; a run that makes no sound has a silent
// track, so every recording has the same two streams. A frame that stays on
// screen is written again each second, so that the sound, written as it comes,
// never runs far ahead of the picture in the file.
//
// Threads. add() is called on the machine's thread and only copies the frame;
// the planes are made on a thread of the recorder's own, a few frames behind,
// and encoded there and on x264's threads. Should it fall further behind, add() waits for it:
// memory stays a few frames, and no frame is dropped.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "host/capture/recorded_picture.h"
#include "host/capture/recorder.h"
#include "host/capture/replacing_file.h"
#include "host/capture/sound_from_first_frame.h"

namespace host {

inline constexpr int kVideoTimeBase = 125875;  // ticks a second
inline constexpr int kVideoTicksPerRefresh = 1796;

class VideoRecorder final : public Recorder {
public:
    VideoRecorder();
    ~VideoRecorder() override;
    VideoRecorder(const VideoRecorder&) = delete;
    VideoRecorder& operator=(const VideoRecorder&) = delete;

    // Creates `path` as an MP4 or an MKV (`size` is the MP4's); false with
    // the reason.
    bool open(const std::string& path, RecordFormat format, VideoSize size, std::string& why);
    bool is_open() const;
    void add(const pc::Frame& frame, uint64_t machine_ns) override;
    bool finish(uint64_t machine_ns, std::string& why) override;
    bool wants_sound() const override { return true; }
    void add_samples(const int16_t* samples, size_t count, uint64_t first) override;
    std::string named() const override { return file_.named(); }

private:
    using Picture = RecordedPicture;
    struct Codec;  // the FFmpeg state
    struct Job {
        Picture picture;
        int64_t pts = 0, duration = 0;
    };
    using Samples = std::vector<int16_t>;
    using Work = std::variant<Job, Samples>;
    void queue(Work work);
    void queue_pending(uint64_t end_refresh);
    void queue_sound(const Samples& samples);
    void add_silence(uint64_t until_sample);
    void hold_at_most_a_second(uint64_t refresh);
    void work();  // the encoding thread
    void encode_job(const Job& job);
    void encode_sound(const Samples& samples);
    bool encode(bool flush);
    void note_error(const std::string& what, int code);
    void stop_worker();

    std::unique_ptr<Codec> codec_;
    ReplacingFile file_;
    std::mutex mutex_;  // guards jobs_, closing_, error_
    std::condition_variable changed_;
    std::deque<Work> jobs_;
    bool closing_ = false;
    std::string error_;
    std::atomic<bool> failed_{false};
    std::thread worker_;
    RecordFormat format_ = RecordFormat::Mkv;
    VideoSize size_;
    bool have_pending_ = false;
    Picture pending_;
    uint64_t pending_refresh_ = 0;
    uint64_t first_refresh_ = 0;
    bool started_ = false;
    SoundFromFirstFrame sound_;
};

}  // namespace host

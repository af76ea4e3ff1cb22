// Records the frames a program presents to a video file through FFmpeg's
// libraries, streamed as the run goes (memory does not grow with its length).
//
// Time is the adapter's own: mode 13h refreshes every 800 × 449 dots of the
// 25.175 MHz clock, 1796/125875 s, so the time base is 1/125875 s and a frame
// shown at refresh k of the recording has the timestamp k × 1796. A frame is
// the one presented last in its refresh; one that stays on screen for several
// refreshes is written once and lasts that many. Two formats:
//   * MP4: H.264 (libx264), yuv420p, the picture scaled by nearest neighbour
//     to 1440 × 1080 (or the size asked for), shown at 4:3; BT.709 colours,
//     limited range. x264 preset "veryfast", tune "animation", CRF 12: the
//     pixels' edges stay sharp (see README for the bitrates measured).
//   * MKV: FFV1 (version 3, range coder), lossless: the 320 × 200 frames themselves as 8-bit RGB
//   (the
//     DAC's 6 bits widened as the window shows them), with a 5:6 sample aspect
//     ratio so players show them at 4:3. Decoding gives every frame back bit
//     for bit.
// The file is written under a temporary name and renamed when finished
// (replacing_file.h); a recording with no frame leaves what had the name.
//
// Threads. add() is called on the machine's thread and only copies the frame;
// scaling, colour conversion and encoding run on a thread of the recorder's
// own, a few frames behind. Should it fall further behind, add() waits for it:
// memory stays a few frames, and no frame is dropped.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "host/capture/replacing_file.h"
#include "pc/host.h"

namespace pc {

enum class VideoFormat : uint8_t { Mp4, Mkv };

struct VideoSize {
    int width = 1440, height = 1080;  // MP4 only; even, 2..8192
};

inline constexpr int kVideoTimeBase = 125875;  // ticks a second
inline constexpr int kVideoTicksPerRefresh = 1796;

class VideoRecorder {
public:
    VideoRecorder();
    ~VideoRecorder();
    VideoRecorder(const VideoRecorder&) = delete;
    VideoRecorder& operator=(const VideoRecorder&) = delete;

    // Creates `path`; false with the reason.
    bool open(const std::string& path, VideoFormat format, VideoSize size, std::string& why);
    bool is_open() const;
    // The frame presented at `machine_ns` (never earlier than the previous one's).
    void add(const Frame& frame, uint64_t machine_ns);
    // Ends the recording at `machine_ns`: writes the last frame, finishes and
    // names the file. False with the reason (in one line) when the file could
    // not be written or no frame was shown. Later calls do nothing.
    bool finish(uint64_t machine_ns, std::string& why);

    uint64_t frames_written() const { return frames_; }
    const std::string& path() const { return path_; }
    // The path, with the file a link led to ("x.mp4 (a link to ...)"), while open.
    std::string named() const { return file_.named(); }

private:
    struct Picture {
        std::array<uint8_t, 320 * 200> pixels{};
        std::array<uint8_t, 768> colours{};  // 8-bit RGB
        bool operator==(const Picture&) const = default;
    };
    struct Codec;  // the FFmpeg state
    struct Job {
        Picture picture;
        int64_t pts = 0, duration = 0;
    };
    void queue_pending(uint64_t end_refresh);
    void work();  // the encoding thread
    void encode_job(const Job& job);
    bool encode(bool flush);
    void note_error(const std::string& what, int code);
    void stop_worker();

    std::unique_ptr<Codec> codec_;
    ReplacingFile file_;
    std::string path_;
    std::mutex mutex_;  // guards jobs_, closing_, error_
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    bool closing_ = false;
    std::string error_;
    std::atomic<bool> failed_{false};
    std::thread worker_;
    VideoFormat format_ = VideoFormat::Mkv;
    VideoSize size_;
    bool have_pending_ = false;
    Picture pending_;
    uint64_t pending_refresh_ = 0;
    uint64_t first_refresh_ = 0;
    bool started_ = false;
    uint64_t frames_ = 0;
};

}  // namespace pc

// The sound track of a video recording: the machine's samples (48 kHz, mono,
// 16-bit) encoded into the container beside the frames.
//   * MP4: AAC-LC by FFmpeg's own encoder, 128 kb/s. The encoder puts its
//     priming samples (1024) before the first, at a negative timestamp; the
//     MP4's edit list says so, and players trim them: sample 0 plays at 0.
//   * MKV: FLAC, lossless: decoding gives back every sample bit for bit.
// Timestamps count the samples given (time base 1/48 000): sample n of the
// track is at n / 48 000 s, on the machine's clock as the frames are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

namespace host {

class AudioTrack {
public:
    AudioTrack() = default;
    ~AudioTrack();
    AudioTrack(const AudioTrack&) = delete;
    AudioTrack& operator=(const AudioTrack&) = delete;

    // Adds the track to `format`, before its header is written: AAC when
    // `aac`, else FLAC. On failure, the FFmpeg status (or 0) and what failed.
    bool open(AVFormatContext* format, bool aac, int& status, std::string& what);
    // `count` samples that follow the last ones: each whole frame of the
    // encoder's is encoded and written. A negative FFmpeg status on failure.
    int add(const int16_t* samples, size_t count);
    // The last, short frame and what the encoder still holds, written.
    int finish();
    // Samples given so far.
    uint64_t samples() const { return given_; }

private:
    int encode(const int16_t* samples, size_t count);
    int drain();

    AVFormatContext* format_ = nullptr;  // not owned
    AVCodecContext* encoder_ = nullptr;
    AVStream* stream_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    std::vector<int16_t> waiting_;  // fewer than a frame's samples
    size_t frame_samples_ = 0;
    int64_t pts_ = 0;  // of the next frame to encode
    uint64_t given_ = 0;
};

}  // namespace host

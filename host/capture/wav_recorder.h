// A recording of the machine's sound alone: a WAV file of 16-bit PCM, mono,
// 48 kHz, every sample the machine made from the recording's start (sound.h).
// The samples are kept until the end and written with their header then, under
// a temporary name renamed over the file (file_writer.h): a failed or killed
// run leaves an earlier file as it was. An hour of sound (330 MiB) is the most
// one holds; a longer run's recording is not written, and says so.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/capture/recorder.h"
#include "host/files/file_writer.h"

namespace host {

class WavRecorder final : public Recorder {
public:
    static constexpr uint64_t kMaxSamples = 3600ull * 48'000;

    // False with the reason when the file cannot be made.
    bool open(const std::string& path, std::string& why);

    void add(const pc::Frame& frame, uint64_t machine_ns) override;
    bool wants_sound() const override { return true; }
    void add_samples(const int16_t* samples, size_t count, uint64_t first) override;
    bool finish(uint64_t machine_ns, std::string& why) override;
    std::string named() const override { return file_.named(); }

    // The file's bytes for `samples`: the 44-byte header and the data.
    static std::vector<uint8_t> wav_bytes(const std::vector<int16_t>& samples);

private:
    files::FileWriter file_;
    std::vector<int16_t> samples_;
    bool too_long_ = false;
    bool finished_ = false;
};

}  // namespace host

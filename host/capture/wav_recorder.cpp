/*
 * Collects mono samples in memory and turns them into one WAV image when the recording ends.
 * open() comes first because it readies the file writer; add_samples() then grows one buffer, and
 * finish() serialises and commits it. Passing the limit drops the whole recording.
 */
#include "host/capture/wav_recorder.h"

#include "pc/sound_rate.h"

namespace host {

namespace {
// Low byte first by shifting, whatever the host's byte order: 0x1234 becomes 34 12.
void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, static_cast<uint16_t>(v));
    put16(out, static_cast<uint16_t>(v >> 16));
}
void put_tag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}
}  // namespace

bool WavRecorder::open(const std::string& path, std::string& why) {
    path_ = path;
    return file_.open(path, why);
}

void WavRecorder::add(const pc::Frame& /*frame*/, uint64_t /*machine_ns*/) {
    ++frames_;  // the frames pass by: only the sound is kept
}

void WavRecorder::add_samples(const int16_t* samples, size_t count, uint64_t /*first*/) {
    if (finished_ || too_long_) return;
    // A batch that would cross the limit is not cut to fit: the whole recording is given up, and
    // too_long_ keeps later batches out. Exactly kMaxSamples still passes.
    if (samples_.size() + count > kMaxSamples) {
        too_long_ = true;
        samples_.clear();
        samples_.shrink_to_fit();
        return;
    }
    samples_.insert(samples_.end(), samples, samples + count);
}

std::vector<uint8_t> WavRecorder::wav_bytes(const std::vector<int16_t>& samples) {
    const uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + data_bytes);
    put_tag(out, "RIFF");
    // RIFF counts what follows its first 8 bytes: 44 - 8 = 36, so one sample gives 38.
    put32(out, 36 + data_bytes);
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put32(out, 16);                                        // the format's size
    put16(out, 1);                                         // PCM
    put16(out, 1);                                         // one channel
    put32(out, static_cast<uint32_t>(pc::kSampleHz));      // samples a second
    put32(out, static_cast<uint32_t>(pc::kSampleHz * 2));  // bytes a second
    put16(out, 2);                                         // bytes a sample
    put16(out, 16);                                        // bits a sample
    put_tag(out, "data");
    put32(out, data_bytes);
    for (const int16_t s : samples) put16(out, static_cast<uint16_t>(s));  // little-endian
    return out;
}

bool WavRecorder::finish(uint64_t /*machine_ns*/, std::string& why) {
    if (finished_) return true;
    finished_ = true;
    // Checked before the empty case, because crossing the limit also empties samples_ and would
    // otherwise be reported as no sound.
    if (too_long_) {
        file_.abandon();
        why = "the sound passed an hour, the most a recording holds, so " + path_ +
              " was not written";
        return false;
    }
    if (samples_.empty()) {
        file_.abandon();
        why = "no sound was made, so " + path_ + " was not written";
        return false;
    }
    const std::vector<uint8_t> bytes = wav_bytes(samples_);
    // The result can go unread: the writer keeps its first failure and commit() returns it.
    file_.write(bytes.data(), bytes.size());
    return file_.commit(why);
}

}  // namespace host

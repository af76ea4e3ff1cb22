// Shift+F10 and --keep-last: the last seconds of a window's run saved after
// the fact, as a recording of the frames the run showed. Nothing was being
// recorded: the run's kept input (host/capture/input_log.h) is replayed
// headless to the same frames (replay_child.h), the recording taken from the
// span's first refresh, in F10's format and --record-size, into the
// screenshots folder as `recording-NNNN.EXT` (the first free number, taken at
// once so a recording started meanwhile gets another). Each is made on a
// thread of its own while the run goes on; one line says where it went, or
// why it did not.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/capture/input_log.h"
#include "host/capture/recorder.h"

namespace host {

struct KeptSpanOptions {
    std::string program;  // the name its messages say
    std::string folder;   // the screenshots folder; empty: the current one
    std::string format;   // gif, mp4 or mkv
    VideoSize size;       // an MP4's picture
};

class KeptSpans {
public:
    explicit KeptSpans(KeptSpanOptions options) : options_(std::move(options)) {}
    ~KeptSpans();  // waits for those still being made
    KeptSpans(const KeptSpans&) = delete;
    KeptSpans& operator=(const KeptSpans&) = delete;

    // Starts saving the `span_ns` of the run `log` kept that end at machine
    // time `end_ns` (the whole run when shorter). `log` outlives finish().
    void save(const InputLog& log, uint64_t end_ns, uint64_t span_ns);
    // Waits for every one started; false when one was not written.
    bool finish();

private:
    KeptSpanOptions options_;
    std::mutex mutex_;
    std::vector<std::thread> making_;
    bool failed_ = false;
};

}  // namespace host

// `--record FILE --record-from REFRESH`: the recording starts with the first
// frame presented at or after that refresh, not at the run's start. Above the
// recorder in the stack, so the recorder gets that frame as its first.
#pragma once

#include <cstdint>
#include <string>

#include "host/capture/recording_host.h"
#include "pc/forwarding_host.h"

namespace host {

class DelayedRecordHost final : public pc::ForwardingHost {
public:
    DelayedRecordHost(pc::Host& inner, RecordingHost& recorder, std::string path, uint64_t from_ns)
        : pc::ForwardingHost(inner),
          recorder_(recorder),
          path_(std::move(path)),
          from_ns_(from_ns) {}

    void present(const pc::Frame& frame) override;
    // Why the recording could not start; empty when it did or is still to.
    const std::string& failure() const { return failure_; }
    // Whether the run reached a frame to start it at.
    bool started() const { return started_; }

private:
    RecordingHost& recorder_;
    std::string path_;
    uint64_t from_ns_;
    bool started_ = false;
    std::string failure_;
};

}  // namespace host

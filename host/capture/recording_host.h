// A host that records to a GIF every frame presented through it, at machine
// time, then passes it on. Wrap the window host or the headless one:
//
//   SdlHost window(title);
//   RecordingHost recorded(window);
//   Machine machine(recorded, options);
//   recorded.start("recording-0001.gif", why);  // at any time, e.g. on F10
//   ...
//   recorded.stop(why);                          // or let it go out of scope
#pragma once

#include <string>

#include "pc/forwarding_host.h"
#include "host/capture/gif_recorder.h"

namespace pc {

class RecordingHost final : public ForwardingHost {
public:
    explicit RecordingHost(Host& inner) : ForwardingHost(inner) {}
    ~RecordingHost() override;

    // Starts recording to `path` from the next frame; false with the reason.
    bool start(const std::string& path, std::string& why) { return recorder_.open(path, why); }
    // Ends the recording now (machine time); false with the reason.
    bool stop(std::string& why) { return recorder_.finish(machine_time(), why); }
    bool recording() const { return recorder_.is_open(); }
    const GifRecorder& recorder() const { return recorder_; }

    void present(const Frame& frame) override;

private:
    // The installed machine's clock (its own when unpaced), else the host's.
    uint64_t machine_time();

    GifRecorder recorder_;
};

}  // namespace pc

// The top of every host stack: where a run is ended.
//
// At each call the machine makes into the host (a frame, input, a wait, a
// mode), it ends the program by throwing MachineStopped when
//   * a signal asked to stop (signals.h): status 128 + the signal;
//   * standard output was found closed (EPIPE): as SIGPIPE;
//   * another thread asked it to (request_stop(): the X server lost);
//   * --frames refreshes (of 1796/125875 s each), or --seconds, of machine time
//     passed: 0. What the program presented meanwhile is in the trace.
// The program's callers then finish its files. The machine's diagnostics
// become notes that name the program (notes.h).
#pragma once

#include <cstdint>
#include <optional>

#include "pc/forwarding_host.h"

namespace host {

struct RunLimits {
    std::optional<uint64_t> frames;  // refreshes of machine time
    std::optional<uint64_t> seconds_ns;
};

// From any thread: the running program is to stop, with `status`.
void request_stop(int status);
// The status a stop was requested with, or none.
std::optional<int> requested_stop();

class RunControl final : public pc::ForwardingHost {
public:
    RunControl(pc::Host& inner, RunLimits limits);

    uint64_t frames_shown() const { return frames_; }  // presented
    // Whether it ended the run (a signal, a limit, a stop asked for), not the program.
    bool ended_run() const { return ended_run_; }

    bool set_mode(pc::VideoMode mode, std::string& why) override;
    void present(const pc::Frame& frame) override;
    void pump(pc::InputSink& sink) override;
    void wait_input(uint64_t timeout_ns) override;
    void write_diagnostic(std::string_view text) override;

private:
    void check();

    RunLimits limits_;
    uint64_t frames_ = 0;
    bool ended_run_ = false;
};

}  // namespace host

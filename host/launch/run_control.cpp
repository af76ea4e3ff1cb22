#include "host/launch/run_control.h"

#include <atomic>
#include <cerrno>
#include <csignal>

#include "host/terminal/notes.h"
#include "host/launch/signals.h"
#include "host/terminal/console_output.h"
#include "pc/input_status.h"
#include "pc/machine.h"

namespace host {

namespace {

// Negative, so that a requested status of 0 still counts as a request.
constexpr int kNoStop = -1;
std::atomic<int> g_requested{kNoStop};

}  // namespace

void request_stop(int status) {
    int expected = kNoStop;
    // The first request wins: the exchange fails once a status is stored.
    g_requested.compare_exchange_strong(expected, status);
}

std::optional<int> requested_stop() {
    const int status = g_requested.load();
    if (status == kNoStop) return std::nullopt;
    return status;
}

RunControl::RunControl(pc::Host& inner, RunLimits limits)
    : pc::ForwardingHost(inner), limits_(limits) {}

void RunControl::check() {
    if (console_write_error() == EPIPE) note_stop_signal(SIGPIPE);  // nobody reads what it prints
    if (const int sig = stop_signal()) {
        ended_run_ = true;
        throw pc::MachineStopped(128 + sig, "interrupted");
    }
    if (const auto status = requested_stop()) {
        ended_run_ = true;
        throw pc::MachineStopped(*status, "stopped");
    }
    if (limits_.seconds_ns && machine_time() >= *limits_.seconds_ns) {
        ended_run_ = true;
        throw pc::MachineStopped(0, "time is up");
    }
    // Refreshes, not presents: a program that presents twice a refresh runs
    // as long as one that presents once.
    if (limits_.frames && machine_time() / pc::RetraceTiming::kFrameNs >= *limits_.frames) {
        ended_run_ = true;
        throw pc::MachineStopped(0, "frames shown");
    }
}

bool RunControl::set_mode(pc::VideoMode mode, std::string& why) {
    check();
    return pc::ForwardingHost::set_mode(mode, why);
}

void RunControl::present(const pc::Frame& frame) {
    check();
    ++frames_;
    pc::ForwardingHost::present(frame);
}

void RunControl::pump(pc::InputSink& sink) {
    check();
    pc::ForwardingHost::pump(sink);
}

void RunControl::wait_input(uint64_t timeout_ns) {
    check();
    pc::ForwardingHost::wait_input(timeout_ns);
}

void RunControl::write_diagnostic(std::string_view text) {
    // Once a stop is under way, what the machine says of it (a mode the lost
    // window cannot show) is not news.
    if (stop_signal() != 0 || requested_stop()) return;
    note(text);
}

}  // namespace host

// Writes the machine's trace to a file as it happens, one event a line:
//
//   0.014268123 in 03DA 09        port read: port, byte (hex)
//   0.014268123 out 03C8 00       port write: port, byte (hex)
//   0.000000000 int 10 ax=0013    software interrupt: number (hex), AX at the call
//   1.250000000 delay 500         delay: milliseconds
//   0.000000000 note window: ...  what the host says of itself (how the window draws)
//
// Each line starts with the machine time in seconds. Lines are gathered in a
// large buffer and written a block at a time, so tracing barely slows a run.
// The file is written through host::files::FileWriter: an earlier file of that name
// is replaced only once the trace is closed whole.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/files/file_writer.h"
#include "pc/clock.h"
#include "pc/trace.h"

namespace host {

// Bits of --trace-filter.
enum TraceKinds : uint8_t {
    kTracePorts = 1,
    kTraceInterrupts = 2,
    kTraceDelays = 4,
    kTraceAll = 7
};

class TraceWriter final : public pc::TraceSink {
public:
    // `kinds`: bits of TraceKinds.
    explicit TraceWriter(uint8_t kinds);
    ~TraceWriter() override;
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    bool open(const std::string& path, std::string& why);
    // The clock whose time each line shows (the machine's).
    void set_clock(const pc::Clock* clock) { clock_ = clock; }
    // From now on `trace`'s events are written here, timed by `clock` (the
    // machine's); untap() ends it. Put in the trace's way first: other sinks
    // (trace_ring.h) pass their events on to it.
    void tap(pc::Trace& trace, const pc::Clock& clock);
    void untap(pc::Trace& trace);
    void event(const pc::TraceEvent& e) override;
    void interrupt(const pc::InterruptCall& call) override;
    // A line of the host's own, at the machine's time: "<time> note <text>".
    void note(const std::string& text);
    // Writes what is buffered and closes the file; false with the reason,
    // naming the file (a full disk: nothing is replaced).
    bool close(std::string& why);

private:
    void flush();

    uint8_t kinds_;
    const pc::Clock* clock_ = nullptr;
    files::FileWriter file_;
    std::unique_ptr<char[]> buffer_;
    size_t used_ = 0;
};

}  // namespace host

// The names these had before the hosts had a namespace of their own,
// kept for programs written against them until the next release.
namespace pc {
using TraceKinds [[deprecated("now host::TraceKinds")]] = host::TraceKinds;
using TraceWriter [[deprecated("now host::TraceWriter")]] = host::TraceWriter;
[[deprecated("now host::kTraceAll")]] inline constexpr host::TraceKinds kTraceAll = host::kTraceAll;
[[deprecated("now host::kTraceDelays")]] inline constexpr host::TraceKinds kTraceDelays =
    host::kTraceDelays;
[[deprecated("now host::kTraceInterrupts")]] inline constexpr host::TraceKinds kTraceInterrupts =
    host::kTraceInterrupts;
[[deprecated("now host::kTracePorts")]] inline constexpr host::TraceKinds kTracePorts =
    host::kTracePorts;
}  // namespace pc

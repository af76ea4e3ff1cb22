// The last trace events of a run, kept in a ring for state dumps and the
// inspector, each with the machine time it happened at. Passes every event on
// to another sink (the --trace file) when there is one, so both can watch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/clock.h"
#include "pc/trace.h"

namespace pc {

class TraceRing final : public TraceSink {
public:
    explicit TraceRing(size_t capacity = 256) : capacity_(capacity) {}

    // Puts the ring in `trace`'s way, its events timed by `clock`: the sink
    // the trace had is given every event after the ring.
    void tap(Trace& trace, const Clock& clock);
    // Gives `trace` back the sink it had. Rings tapped later are untapped first.
    void untap(Trace& trace);

    void event(const TraceEvent& e) override;
    void interrupt(const InterruptCall& call) override;

    // The kept events as trace lines, oldest first, each led by the refresh of
    // the adapter it fell in: "refresh 70  1.001 in 0060 01".
    std::string lines() const;

private:
    struct Entry {
        uint64_t ns;
        bool is_call;
        TraceEvent event;
        InterruptCall call;
    };
    void keep(const Entry& entry);

    size_t capacity_;
    const Clock* clock_ = nullptr;
    TraceSink* next_ = nullptr;
    std::vector<Entry> entries_;
    size_t oldest_ = 0;
};

}  // namespace pc

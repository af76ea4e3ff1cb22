// A record of what a program asked of the machine, in order: port reads and
// writes, software interrupts and delays. Tests switch it on to hold code to
// its exact port sequences; it costs nothing while off.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

struct TraceEvent {
    enum class Kind : uint8_t { In, Out, Interrupt, Delay };
    Kind kind;
    uint16_t port;   // port; interrupt number; 0 for a delay
    uint16_t value;  // byte read or written; AX at the call; milliseconds

    friend bool operator==(const TraceEvent&, const TraceEvent&) = default;
};

class Trace {
public:
    void start() { on_ = true; events_.clear(); }
    void stop() { on_ = false; }
    bool on() const { return on_; }
    void record(TraceEvent e) { if (on_) events_.push_back(e); }
    const std::vector<TraceEvent>& events() const { return events_; }
    void clear() { events_.clear(); }

private:
    bool on_ = false;
    std::vector<TraceEvent> events_;
};

}  // namespace pc

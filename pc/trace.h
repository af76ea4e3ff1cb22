// A record of what a program asked of the machine, in order: port reads and
// writes, software interrupts and delays. Tests switch it on to hold code to
// its exact port sequences and interrupt arguments; it costs nothing while off.
// A sink, when set, is also given each event as it happens, whether or not the
// record is on.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/regs.h"

namespace pc {

struct TraceEvent {
    enum class Kind : uint8_t { In, Out, Interrupt, Delay };
    Kind kind;
    uint16_t port;   // port; interrupt number; 0 for a delay
    uint16_t value;  // byte read or written; AX at the call; milliseconds

    friend bool operator==(const TraceEvent&, const TraceEvent&) = default;
};

// Each software interrupt in full: the registers passed in and those returned.
struct InterruptCall {
    uint8_t number;
    Regs in, out;

    friend bool operator==(const InterruptCall&, const InterruptCall&) = default;
};

// Where events go as they happen (a file, for instance).
class TraceSink {
public:
    virtual ~TraceSink() = default;
    virtual void event(const TraceEvent& e) = 0;
    // After the Interrupt event: the call's registers in full.
    virtual void interrupt(const InterruptCall& /*call*/) {}
};

class Trace {
public:
    void start() {
        on_ = true;
        clear();
    }
    void stop() { on_ = false; }
    bool on() const { return on_; }
    void set_sink(TraceSink* sink) { sink_ = sink; }  // nullptr: none
    TraceSink* sink() const { return sink_; }
    void record(TraceEvent e) {
        if (on_) events_.push_back(e);
        if (sink_) sink_->event(e);
    }
    void record(const InterruptCall& call) {
        if (on_) interrupts_.push_back(call);
        if (sink_) sink_->interrupt(call);
    }
    const std::vector<TraceEvent>& events() const { return events_; }
    // One entry for every Interrupt event, in the same order.
    const std::vector<InterruptCall>& interrupts() const { return interrupts_; }
    void clear() {
        events_.clear();
        interrupts_.clear();
    }

private:
    bool on_ = false;
    TraceSink* sink_ = nullptr;
    std::vector<TraceEvent> events_;
    std::vector<InterruptCall> interrupts_;
};

}  // namespace pc

/*
 * Records the newest trace events in a ring of fixed capacity and hands each one on to the sink
 * that was installed before it. tap must come before untap, which puts the saved sink back.
 */
#include "pc/trace_ring.h"

#include <cstdio>

#include "pc/trace_text.h"
#include "pc/input_status.h"

namespace pc {

void TraceRing::tap(Trace& trace, const Clock& clock) {
    clock_ = &clock;
    next_ = trace.sink();
    trace.set_sink(this);
}

void TraceRing::untap(Trace& trace) {
    trace.set_sink(next_);
    next_ = nullptr;
    clock_ = nullptr;
}

void TraceRing::event(const TraceEvent& e) {
    // An interrupt is kept once its registers in and out are known.
    if (e.kind != TraceEvent::Kind::Interrupt) keep({clock_ ? clock_->now_ns() : 0, false, e, {}});
    if (next_) next_->event(e);
}

void TraceRing::interrupt(const InterruptCall& call) {
    keep({clock_ ? clock_->now_ns() : 0, true, {}, call});
    if (next_) next_->interrupt(call);
}

void TraceRing::keep(const Entry& entry) {
    if (capacity_ == 0) return;
    if (entries_.size() < capacity_) {
        entries_.push_back(entry);
        return;
    }
    // The ring is full, so the new entry replaces the oldest. With capacity 4 and oldest_ at 3,
    // slot 3 is overwritten and oldest_ wraps to 0.
    entries_[oldest_] = entry;
    oldest_ = (oldest_ + 1) % capacity_;
}

std::string TraceRing::lines() const {
    std::string text;
    // The lead takes at most 8 + 20 + 2 = 30 characters and its terminator, within the 32 extra
    // bytes.
    char line[kLongestTraceLine + 32];
    for (size_t i = 0; i < entries_.size(); ++i) {
        // Until the ring fills, oldest_ is 0 and this is plain insertion order.
        const Entry& e = entries_[(oldest_ + i) % entries_.size()];
        const int lead =
            std::snprintf(line, 32, "refresh %llu  ",
                          static_cast<unsigned long long>(e.ns / RetraceTiming::kFrameNs));
        char* end = e.is_call ? put_interrupt_call(line + lead, e.ns, e.call)
                              : put_trace_event(line + lead, e.ns, e.event);
        text.append(line, end);
    }
    return text;
}

}  // namespace pc

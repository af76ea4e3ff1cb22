/*
 * Gathers trace events, interrupt calls and the host's notes as lines of text in one buffer, which
 * goes to the file when the next line might not fit and at close. The three methods that add a
 * line drop it when no file is open, make room, write at used_ and move used_ to the new end.
 * tap() gives the clock for the times; without one they are 0.
 */
#include "host/capture/trace_writer.h"

#include <algorithm>
#include <cstring>

#include "pc/trace_text.h"

namespace host {

namespace {

constexpr size_t kBufferBytes = 1 << 20;

uint8_t kind_bit(pc::TraceEvent::Kind kind) {
    switch (kind) {
        case pc::TraceEvent::Kind::In:
        case pc::TraceEvent::Kind::Out: return kTracePorts;
        case pc::TraceEvent::Kind::Interrupt: return kTraceInterrupts;
        case pc::TraceEvent::Kind::Delay: return kTraceDelays;
    }
    return 0;
}

}  // namespace

TraceWriter::TraceWriter(uint8_t kinds) : kinds_(kinds), buffer_(new char[kBufferBytes]) {}

// The reason for a failure is lost here; call close() first to learn it.
TraceWriter::~TraceWriter() {
    std::string why;
    close(why);
}

bool TraceWriter::open(const std::string& path, std::string& why) {
    used_ = 0;
    return file_.open(path, why);
}

void TraceWriter::event(const pc::TraceEvent& e) {
    // An interrupt is written once its registers in and out are known.
    if (!file_.is_open() || e.kind == pc::TraceEvent::Kind::Interrupt ||
        (kind_bit(e.kind) & kinds_) == 0)
        return;
    // The formatter is given no limit, so room for the longest line is made beforehand.
    if (used_ + pc::kLongestTraceLine > kBufferBytes) flush();
    char* end = pc::put_trace_event(buffer_.get() + used_, clock_ ? clock_->now_ns() : 0, e);
    used_ = static_cast<size_t>(end - buffer_.get());
}

void TraceWriter::note(const std::string& text) {
    if (!file_.is_open()) return;
    // Text past 524,288 bytes is cut, so a flush always makes enough room.
    const size_t length = std::min(text.size(), kBufferBytes / 2);  // one line, never the buffer
    if (used_ + pc::kLongestTraceLine + length > kBufferBytes) flush();
    char* p = pc::put_trace_time(buffer_.get() + used_, clock_ ? clock_->now_ns() : 0);
    p = std::copy_n(" note ", 6, p);
    for (size_t i = 0; i < length; ++i) *p++ = text[i] == '\n' ? ' ' : text[i];
    *p++ = '\n';
    used_ = static_cast<size_t>(p - buffer_.get());
}

void TraceWriter::interrupt(const pc::InterruptCall& call) {
    if (!file_.is_open() || (kTraceInterrupts & kinds_) == 0) return;
    if (used_ + pc::kLongestTraceLine > kBufferBytes) flush();
    char* end = pc::put_interrupt_call(buffer_.get() + used_, clock_ ? clock_->now_ns() : 0, call);
    used_ = static_cast<size_t>(end - buffer_.get());
}

void TraceWriter::flush() {
    if (used_ != 0) file_.write(buffer_.get(), used_);
    used_ = 0;
}

// With no file open this succeeds and leaves `why` as it was.
bool TraceWriter::close(std::string& why) {
    if (!file_.is_open()) return true;
    flush();
    return file_.commit(why);
}

void TraceWriter::tap(pc::Trace& trace, const pc::Clock& clock) {
    clock_ = &clock;
    trace.set_sink(this);
}

// Leaves the trace without a sink, and forgets the clock so that no later line reads one that may
// be gone.
void TraceWriter::untap(pc::Trace& trace) {
    trace.set_sink(nullptr);
    clock_ = nullptr;
}

}  // namespace host

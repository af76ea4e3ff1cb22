#include "host/capture/trace_writer.h"

#include <algorithm>
#include <cstring>

#include "pc/machine.h"

namespace pc {

namespace {

constexpr size_t kBufferBytes = 1 << 20;
constexpr size_t kLongestLine = 128;

char* put_hex(char* p, uint32_t value, int digits) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (int i = digits - 1; i >= 0; --i) p[i] = kHex[value & 0xF], value >>= 4;
    return p + digits;
}

char* put_decimal(char* p, uint64_t value, int min_digits = 1) {
    char digits[20];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 || n < min_digits);
    while (n > 0) *p++ = digits[--n];
    return p;
}

char* put_text(char* p, const char* text) {
    const size_t n = std::strlen(text);
    std::memcpy(p, text, n);
    return p + n;
}

uint8_t kind_bit(TraceEvent::Kind kind) {
    switch (kind) {
        case TraceEvent::Kind::In:
        case TraceEvent::Kind::Out: return kTracePorts;
        case TraceEvent::Kind::Interrupt: return kTraceInterrupts;
        case TraceEvent::Kind::Delay: return kTraceDelays;
    }
    return 0;
}

}  // namespace

TraceWriter::TraceWriter(uint8_t kinds) : kinds_(kinds), buffer_(new char[kBufferBytes]) {}

TraceWriter::~TraceWriter() {
    std::string why;
    close(why);
}

bool TraceWriter::open(const std::string& path, std::string& why) {
    used_ = 0;
    return file_.open(path, why);
}

void TraceWriter::event(const TraceEvent& e) {
    // An interrupt is written once its registers in and out are known.
    if (!file_.is_open() || e.kind == TraceEvent::Kind::Interrupt ||
        (kind_bit(e.kind) & kinds_) == 0)
        return;
    if (used_ + kLongestLine > kBufferBytes) flush();
    const uint64_t ns = clock_ ? clock_->now_ns() : 0;
    char* p = buffer_.get() + used_;
    p = put_decimal(p, ns / 1'000'000'000u);
    *p++ = '.';
    p = put_decimal(p, ns % 1'000'000'000u, 9);
    switch (e.kind) {
        case TraceEvent::Kind::In:
        case TraceEvent::Kind::Out:
            p = put_text(p, e.kind == TraceEvent::Kind::In ? " in " : " out ");
            p = put_hex(p, e.port, 4);
            *p++ = ' ';
            p = put_hex(p, e.value, 2);
            break;
        case TraceEvent::Kind::Interrupt: break;
        case TraceEvent::Kind::Delay:
            p = put_text(p, " delay ");
            p = put_decimal(p, e.value);
            break;
    }
    *p++ = '\n';
    used_ = static_cast<size_t>(p - buffer_.get());
}

void TraceWriter::note(const std::string& text) {
    if (!file_.is_open()) return;
    const size_t length = std::min(text.size(), kBufferBytes / 2);  // one line, never the buffer
    if (used_ + kLongestLine + length > kBufferBytes) flush();
    const uint64_t ns = clock_ ? clock_->now_ns() : 0;
    char* p = buffer_.get() + used_;
    p = put_decimal(p, ns / 1'000'000'000u);
    *p++ = '.';
    p = put_decimal(p, ns % 1'000'000'000u, 9);
    p = put_text(p, " note ");
    for (size_t i = 0; i < length; ++i) *p++ = text[i] == '\n' ? ' ' : text[i];
    *p++ = '\n';
    used_ = static_cast<size_t>(p - buffer_.get());
}

void TraceWriter::interrupt(const InterruptCall& call) {
    if (!file_.is_open() || (kTraceInterrupts & kinds_) == 0) return;
    if (used_ + kLongestLine > kBufferBytes) flush();
    const uint64_t ns = clock_ ? clock_->now_ns() : 0;
    char* p = buffer_.get() + used_;
    p = put_decimal(p, ns / 1'000'000'000u);
    *p++ = '.';
    p = put_decimal(p, ns % 1'000'000'000u, 9);
    p = put_text(p, " int ");
    p = put_hex(p, call.number, 2);
    auto put_regs = [&p](const Regs& r) {
        p = put_text(p, " ax="), p = put_hex(p, r.ax, 4);
        p = put_text(p, " bx="), p = put_hex(p, r.bx, 4);
        p = put_text(p, " cx="), p = put_hex(p, r.cx, 4);
        p = put_text(p, " dx="), p = put_hex(p, r.dx, 4);
    };
    put_regs(call.in);
    p = put_text(p, " ->");
    put_regs(call.out);
    *p++ = '\n';
    used_ = static_cast<size_t>(p - buffer_.get());
}

void TraceWriter::flush() {
    if (used_ != 0) file_.write(buffer_.get(), used_);
    used_ = 0;
}

bool TraceWriter::close(std::string& why) {
    if (!file_.is_open()) return true;
    flush();
    return file_.commit(why);
}

TraceAttachment::TraceAttachment(TraceWriter* writer) : writer_(writer) {
    if (!writer_) return;
    Machine& machine = Machine::current();
    writer_->set_clock(&machine.clock());
    machine.trace().set_sink(writer_);
}

TraceAttachment::~TraceAttachment() {
    if (!writer_ || !Machine::installed()) return;
    Machine::current().trace().set_sink(nullptr);
    writer_->set_clock(nullptr);
}

}  // namespace pc

/*
 * Formats trace lines into the caller's buffer. Each put function writes at the pointer it is
 * given and returns the position after its last character, so a line is built by passing each
 * result to the next call. No terminating zero is written: the returned end is what marks the
 * length.
 */
#include "pc/trace_text.h"

#include <algorithm>
#include <cstring>

namespace pc {

namespace {

// Fills from the last digit backwards, so leading zeros appear and higher bits are dropped: 3C8h
// in four digits is 03C8.
char* put_hex(char* p, uint32_t value, int digits) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (int i = digits - 1; i >= 0; --i) p[i] = kHex[value & 0xF], value >>= 4;
    return p + digits;
}

char* put_decimal(char* p, uint64_t value, int min_digits = 1) {
    // Holds the largest 64-bit value, which has 20 digits; min_digits may not exceed that. Digits
    // come out lowest first and are then copied in reverse.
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
    return std::copy_n(text, n, p);
}

}  // namespace

char* put_trace_time(char* p, uint64_t ns) {
    p = put_decimal(p, ns / 1'000'000'000u);
    *p++ = '.';
    // The padding keeps the fraction's place value: 1001000000 ns must read 1.001000000, not
    // 1.1000000.
    return put_decimal(p, ns % 1'000'000'000u, 9);
}

char* put_trace_event(char* p, uint64_t ns, const TraceEvent& e) {
    p = put_trace_time(p, ns);
    switch (e.kind) {
        case TraceEvent::Kind::In:
        case TraceEvent::Kind::Out:
            p = put_text(p, e.kind == TraceEvent::Kind::In ? " in " : " out ");
            p = put_hex(p, e.port, 4);
            *p++ = ' ';
            p = put_hex(p, e.value, 2);
            break;
        case TraceEvent::Kind::Interrupt:
            p = put_text(p, " int ");
            p = put_hex(p, e.port, 2);
            break;
        case TraceEvent::Kind::Delay:
            p = put_text(p, " delay ");
            p = put_decimal(p, e.value);
            break;
    }
    *p++ = '\n';
    return p;
}

char* put_interrupt_call(char* p, uint64_t ns, const InterruptCall& call) {
    p = put_trace_time(p, ns);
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
    return p;
}

}  // namespace pc

// The text of one trace line, as --trace writes it and state dumps show it:
//
//   0.014268123 in 03DA 09        port read: port, byte (hex)
//   0.014268123 out 03C8 00       port write: port, byte (hex)
//   0.000000000 int 10 ax=0013 ... -> ax=...   interrupt: registers in and out
//   1.250000000 delay 500         delay: milliseconds
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/trace.h"

namespace pc {

// Room one line needs, its newline included.
inline constexpr size_t kLongestTraceLine = 128;

// Writes the machine time that starts every line, "12.345678901", at `out`.
char* put_trace_time(char* out, uint64_t ns);
// Writes the line of a port access or delay (not of an Interrupt event: its
// line waits for the registers) at `out`; returns the end.
char* put_trace_event(char* out, uint64_t ns, const TraceEvent& e);
// Writes the line of a software interrupt with its registers in and out.
char* put_interrupt_call(char* out, uint64_t ns, const InterruptCall& call);

}  // namespace pc

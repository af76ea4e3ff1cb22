// A blame run's writers in words: "written at refresh R by routine
// (file:line) ← caller (file:line) …", for the inspector's hover texts and
// blame.txt.
#pragma once

#include <cstdint>
#include <string>

#include "host/blame/symbols.h"
#include "pc/blame_stacks.h"

namespace host {

// Where the stack's writer is: the first frame of the program's own with a
// source line (a write inside the C library is its caller's), and past the machine's own port entry
// when `port` (the routine that called outp, not outp).
struct Writer {
    std::string who;      // "routine (file:line)"; empty when not written
    std::string callers;  // " ← caller (file:line) …", up to three
};
Writer writer_of(const pc::BlameStacks& stacks, uint32_t id, Symbols& symbols, bool port);

// "written at refresh R by ..." or "not written since the program started".
std::string written_text(const pc::BlameStacks& stacks, pc::BlameMark mark, Symbols& symbols,
                         bool port);

}  // namespace host

// The repeated string stores (`rep movs`, `rep stos`) the C library's large
// copies and fills are made of, done for the processor from a signal handler.
// Stepped one instruction at a time they would trap at every element; done
// here, a 64000-byte copy costs one fault and its whole destination is known.
#pragma once

#include <cstdint>

namespace pc {

struct StringStore {
    uint64_t first = 0;  // the bytes written: [first, first + bytes)
    uint64_t bytes = 0;
    uint32_t length = 0;  // of the instruction
    uint8_t size = 0;     // of an element: 1, 2, 4 or 8
    bool moves = false;   // movs (else stos)
};

// Decodes the instruction at `ip` as one of ours; false for anything else.
bool decode_string_store(const uint8_t* ip, uint64_t rcx, uint64_t rdi, bool backward,
                         StringStore& out);

// Runs it on the registers, as the processor would have, and moves past it.
// The destination must be writable by now.
void run_string_store(const StringStore& store, uint64_t& rip, uint64_t& rcx, uint64_t& rsi,
                      uint64_t& rdi, uint64_t rax, bool backward);

}  // namespace pc

// The plain stores programs write guest memory with — `mov` from a register or
// of an immediate, and the SSE and AVX moves of 16 and 32 bytes the vector
// loops are made of — decoded from a fault so the handler can do them itself:
// one fault a store, rather than a fault and a single step.
#pragma once

#include <cstdint>

namespace pc {

// What a decoded store writes, and where.
struct PlainStore {
    uint64_t address = 0;
    uint8_t bytes = 0;   // 1 to 32
    uint8_t length = 0;  // of the instruction
    alignas(32) uint8_t value[32] = {};
};

// The register state at the fault, as the signal frame holds it: the general
// registers in the processor's numbering (rax, rcx, rdx, rbx, rsp, rbp, rsi,
// rdi, r8..r15), the FXSAVE image (its xmm registers) and, where the frame
// holds it, the upper halves of the ymm registers.
struct StoreRegisters {
    uint64_t general[16];
    const uint8_t* fxsave = nullptr;     // 512 bytes
    const uint8_t* ymm_upper = nullptr;  // 16 × 16 bytes; null: not known (no 32-byte store)
};

// Decodes the instruction at `ip` as one of ours; false for any other (a
// read-modify-write, a segment override, an EVEX encoding, ...).
bool decode_plain_store(const uint8_t* ip, const StoreRegisters& regs, PlainStore& out);

}  // namespace pc

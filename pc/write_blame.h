// Who wrote each byte of guest memory and each port: a blame run (--blame).
//
// Guest memory is written by plain stores through far pointers, by the C
// library's copies and fills and by the engine's vector loops, none of which
// pass through code of ours; hooking them in C++ would cost every run. So in a
// blame run the processor tells us instead: guest memory is write-protected
// while the program runs, and each store that faults is attributed, then let
// through (write_blame.cpp). Reads are never trapped, so the threads that only
// read guest memory (the window, the recorders) go on as before. Only the
// machine's thread writes it.
//
// A writer is the call stack of the store: the writing instruction and the
// return addresses above it, kept once each (an id per distinct stack); each
// byte keeps the id of its last writer and the refresh of the write. Port
// writes are attributed where the machine takes them, and each colour register
// keeps the writer of its last channel. Names and lines are the hosts' to find
// (host/blame).
//
// Only x86-64 Linux traps stores this way; elsewhere, and in the
// AddressSanitizer build (whose poisoned guest bytes the page comparisons
// would read), supported() is false and a run asking for it is refused.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace pc {

class BlameStacks;

inline constexpr uint32_t kBlameDepth = 10;

// pcs[0] is the writing instruction (the port's entry for a port), the rest
// return addresses, outermost last.
struct BlameStack {
    std::array<uint64_t, kBlameDepth> pcs{};
    uint32_t depth = 0;
};

// stack 0: not written since the blame began.
struct BlameMark {
    uint32_t stack = 0;
    uint32_t refresh = 0;
};

class WriteBlame {
public:
    static bool supported();
    static const char* unsupported_why();  // one line, no newline

    // Protects `bytes` of page-aligned guest memory at `memory` from now on.
    WriteBlame(uint8_t* memory, uint32_t bytes);
    ~WriteBlame();  // memory writable again, the handlers put back
    WriteBlame(const WriteBlame&) = delete;
    WriteBlame& operator=(const WriteBlame&) = delete;

    // The refresh later writes are marked with.
    void set_refresh(uint32_t refresh);
    // A write to `port`, attributed to the stack that called the machine.
    void note_port_write(uint16_t port);
    // Colour registers given the last port write's writer: one, or all.
    void note_colour_write(uint8_t index);
    void note_all_colours_written();

    BlameMark byte(uint32_t linear) const;
    BlameMark port(uint16_t port) const;
    BlameMark colour(uint8_t index) const;
    const BlameStack& stack(uint32_t id) const;
    // Only ever added to: a copy of the marks may keep it past the run.
    std::shared_ptr<const BlameStacks> stacks() const;
    // Faults taken; of them, string instructions done whole, and plain stores
    // done for the processor (the rest were single-stepped).
    uint64_t traps() const;
    uint64_t string_moves() const;
    uint64_t plain_stores() const;

    struct Tables;

private:
    std::unique_ptr<Tables> tables_;
};

// The blame of the running program, or null: for the machine's own services
// that hand guest memory to the system (a file read into it), which would
// otherwise see the protection as an error.
WriteBlame* running_blame();

}  // namespace pc

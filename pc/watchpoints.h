// The watchpoints of a run, tested as the machine goes, and what a hit says.
//
// Colour registers and ports are exact: every write passes through the
// machine (Machine::out), which tells these before it acts on it. Guest
// memory is written through plain references, so it is compared instead: the
// watched bytes against a copy, at every call of the program into the machine
// (a port, an interrupt, the console, a delay, a wait, a refresh). A memory hit
// is therefore seen at the program's next call after the write, and names the
// first byte of the watched ones that differs from the copy; a write that
// leaves a byte as it was is not seen (a memory watchpoint means `changes`).
// A block watched by name is found in the heap at each look; while no block
// has the name nothing is watched, and its bytes as first seen are the copy.
//
// With none set, the machine pays one test of a null pointer at a port write
// and at each call (bench/watchpoint_bench).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/host.h"
#include "pc/watchpoint.h"

namespace pc {

class FarHeap;

struct WatchHit {
    size_t watch = 0;      // which of the list
    std::string what;      // "colour register 0", "port 3C9h", "A000:7D05", "virtualscreen+7D05"
    std::string was, now;  // the value before and after, as text ("0 0 0", "3F")
    uint64_t time_ns = 0;
    uint64_t refresh = 0;
    // One line: "colour register 0 written, 0 0 0 -> 63 0 0, at refresh 12 (0.171 s): dac 0"
    std::string line(const Watchpoint& by) const;
};

class Watchpoints {
public:
    using OnHit = std::function<void(const WatchHit&)>;

    // Replaces the list; each memory watchpoint takes its copy at the next look.
    void set(std::vector<Watchpoint> list);
    const std::vector<Watchpoint>& list() const { return list_; }
    bool empty() const { return list_.empty(); }
    // Called on the machine's thread at each hit (may throw to stop the program).
    void on_hit(OnHit hit) { on_hit_ = std::move(hit); }

    // The machine's side. `now_ns` is machine time.
    void port_written(uint16_t port, uint8_t value, uint64_t now_ns);
    void colour_written(uint8_t index, DacColor was, DacColor now, uint64_t now_ns);
    void look_at_memory(const uint8_t* ram, const FarHeap& heap, uint64_t now_ns);
    bool watches_memory() const { return watches_memory_; }

private:
    struct State {
        bool primed = false;        // memory: `copy` holds the bytes
        uint16_t segment = 0;       // memory: where the copy was taken
        int last_port_value = -1;   // port: the last value written, none yet
        std::vector<uint8_t> copy;  // memory: the bytes as last seen
    };
    void hit(size_t watch, std::string what, std::string was, std::string now, uint64_t now_ns);
    void look_at(size_t i, const uint8_t* ram, const FarHeap& heap, uint64_t now_ns);

    std::vector<Watchpoint> list_;
    std::vector<State> states_;
    bool watches_memory_ = false;
    OnHit on_hit_;
};

}  // namespace pc

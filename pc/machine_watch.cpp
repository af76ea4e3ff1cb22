// The machine's side of its watchpoints (watchpoints.h): what a port write is
// to them, and the looks at the watched memory; and the edits a person makes
// at the inspector.
#include "pc/machine.h"

namespace pc {

void Machine::watched_port_write(uint16_t port, uint8_t value) {
    const uint64_t now = clock_->now_ns();
    const bool stores = port == 0x3C9 && dac_.next_write_stores();
    const uint8_t index = dac_.write_index();
    const DacColor was = dac_.entry(index);
    route_port_write(port, value);  // a hit sees the write made (a state dump shows it)
    // The list may be replaced at a hit: each test reads it afresh.
    if (stores) watch_->colour_written(index, was, dac_.entry(index), now);
    if (watch_ != nullptr) watch_->port_written(port, value, now);
}

void Machine::look_at_watched_memory() {
    if (watch_->watches_memory()) watch_->look_at_memory(memory_.data(), heap_, clock_->now_ns());
}

void Machine::poke(uint16_t segment, uint16_t offset, uint8_t value) {
    const uint32_t at = linear_address(segment, offset);
    // A heap segment's bytes past its block belong to no one (guest_poison.h).
    const uint32_t slot_segment = at >> 4 & 0xF000;
    for (int slot = 0; slot < FarHeap::kMaxBlocks; ++slot) {
        const FarHeap::BlockInfo b = heap_.block(slot);
        if (b.segment == slot_segment && (at & 0xFFFF) >= b.bytes) return;
    }
    memory_.data()[at] = value;
}

}  // namespace pc

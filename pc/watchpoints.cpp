/*
 * Tests writes against a list of watchpoints and turns each match into text for a callback. Port
 * and colour writes arrive one at a time and are filtered on the spot; guest memory is compared at
 * each look with a copy kept from the look before. The list and its states run in parallel, one
 * state an entry at the same index, so set() must replace both together. A memory watch needs two
 * looks before it can hit, as the first only takes the copy.
 */
#include "pc/watchpoints.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pc/far_heap.h"
#include "pc/far_ptr.h"
#include "pc/input_status.h"

namespace pc {

namespace {

std::string colour_text(DacColor c) {
    return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b);
}

std::string byte_text(uint8_t v) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", v);
    return text;
}

// The heap block the engine named `name`, or -1.
int block_named(const FarHeap& heap, const std::string& name) {
    // Slots with no bytes or no name are passed over before the name is compared. When two blocks
    // share a name, the lowest slot wins.
    for (int slot = 0; slot < FarHeap::kMaxBlocks; ++slot) {
        const FarHeap::BlockInfo b = heap.block(slot);
        if (b.bytes != 0 && b.name != nullptr && name == b.name) return slot;
    }
    return -1;
}

// The bytes of `segment` a look may read: a heap segment only as far as its
// block goes (the rest belongs to no one, and the sanitizer build says so).
uint32_t readable_bytes(const FarHeap& heap, uint16_t segment) {
    // Only a segment equal to a block's own is limited to that block; any other gets the full 64
    // KB that a 16-bit offset can reach.
    for (int slot = 0; slot < FarHeap::kMaxBlocks; ++slot) {
        const FarHeap::BlockInfo b = heap.block(slot);
        if (b.segment == segment) return b.bytes;
    }
    return 0x10000;
}

}  // namespace

// The hit holds only an index, so `by` must be the list entry at `watch`. At the largest 64-bit
// values the time text is 51 characters, which fits the buffer.
std::string WatchHit::line(const Watchpoint& by) const {
    char when[64];
    std::snprintf(when, sizeof when, "at refresh %llu (%.3f s)",
                  static_cast<unsigned long long>(refresh), static_cast<double>(time_ns) / 1e9);
    return what + " written, " + was + " -> " + now + ", " + when + ": " + by.text();
}

// Fresh states forget the last port values and the memory copies, so nothing is compared with what
// an earlier list saw.
void Watchpoints::set(std::vector<Watchpoint> list) {
    list_ = std::move(list);
    states_.assign(list_.size(), State{});
    watches_memory_ = std::any_of(list_.begin(), list_.end(), [](const Watchpoint& w) {
        return w.kind == Watchpoint::Kind::Memory || w.kind == Watchpoint::Kind::Block;
    });
}

// The callback may throw, so callers bring their state up to date before they come here. The
// division rounds down: a write within the first frame is refresh 0.
void Watchpoints::hit(size_t watch, std::string what, std::string was, std::string now,
                      uint64_t now_ns) {
    if (!on_hit_) return;
    WatchHit h;
    h.watch = watch;
    h.what = std::move(what);
    h.was = std::move(was);
    h.now = std::move(now);
    h.time_ns = now_ns;
    h.refresh = now_ns / RetraceTiming::kFrameNs;
    on_hit_(h);
}

void Watchpoints::port_written(uint16_t port, uint8_t value, uint64_t now_ns) {
    for (size_t i = 0; i < list_.size(); ++i) {
        const Watchpoint& w = list_[i];
        if (w.kind != Watchpoint::Kind::Port || w.first != port) continue;
        State& s = states_[i];
        // Kept as an int so that -1 differs from every byte: with `changes`, the first write hits
        // as "(none yet)". The value is stored before the tests, so it is that of the last write,
        // not of the last hit. Writes of 3F, 3F, 00 hit at the first and the third.
        const int was = s.last_port_value;
        s.last_port_value = value;
        if (w.when == Watchpoint::When::Changes && was == value) continue;
        if (w.when == Watchpoint::When::Equals && value != w.value[0]) continue;
        char what[16];
        std::snprintf(what, sizeof what, "port %Xh", port);
        hit(i, what, was < 0 ? "(none yet)" : byte_text(static_cast<uint8_t>(was)),
            byte_text(value), now_ns);
    }
}

// Needs no state of its own, as the caller gives both colours. The three channels count as one
// value: a change in any of them is a change, and `= R G B` needs all three to match.
void Watchpoints::colour_written(uint8_t index, DacColor was, DacColor now, uint64_t now_ns) {
    for (size_t i = 0; i < list_.size(); ++i) {
        const Watchpoint& w = list_[i];
        if (w.kind != Watchpoint::Kind::Colour || index < w.first || index > w.last) continue;
        const bool same = was.r == now.r && was.g == now.g && was.b == now.b;
        if (w.when == Watchpoint::When::Changes && same) continue;
        if (w.when == Watchpoint::When::Equals &&
            (now.r != w.value[0] || now.g != w.value[1] || now.b != w.value[2]))
            continue;
        hit(i, "colour register " + std::to_string(index), colour_text(was), colour_text(now),
            now_ns);
    }
}

void Watchpoints::look_at_memory(const uint8_t* ram, const FarHeap& heap, uint64_t now_ns) {
    for (size_t i = 0; i < list_.size(); ++i) look_at(i, ram, heap, now_ns);
}

void Watchpoints::look_at(size_t i, const uint8_t* ram, const FarHeap& heap, uint64_t now_ns) {
    const Watchpoint& w = list_[i];
    State& s = states_[i];
    uint16_t segment = w.segment;
    uint32_t length = w.length;
    if (w.kind == Watchpoint::Kind::Block) {
        const int slot = block_named(heap, w.block);
        if (slot < 0) {
            // A block that comes back under the name is then copied afresh, not compared with the
            // bytes of the one that went.
            s.primed = false;
            return;
        }
        segment = heap.block(slot).segment;
        if (length == 0) length = heap.block(slot).bytes;
    } else if (w.kind != Watchpoint::Kind::Memory) {
        return;
    }
    // Only the bytes that may be read: a block's own, in the sanitizer build too.
    const uint32_t readable = readable_bytes(heap, segment);
    const uint32_t stride = Watchpoint::kRowBytes;
    uint32_t rows = 0;
    if (w.rows == 1) {  // a span: as much of it as may be read
        // The test of the offset comes first, since the unsigned subtraction would wrap past the
        // end. With 64000 readable bytes, a span of 320 at 63990 is cut to 10.
        length = w.offset < readable ? std::min(length, readable - w.offset) : 0;
        rows = length > 0 ? 1 : 0;
    } else {  // a rectangle: its rows that may be read
        while (rows < w.rows && w.offset + rows * stride + length <= readable) ++rows;
    }
    const uint32_t bytes = rows * length;
    const uint8_t* base = ram + linear_address(segment, 0);
    // A block that moved or changed its size has no bytes to compare with, so this look takes a
    // new copy and reports nothing. The copy packs the rows end to end, while in guest memory they
    // lie a stride apart.
    if (!s.primed || s.segment != segment || s.copy.size() != bytes) {
        s.copy.resize(bytes);
        for (uint32_t r = 0; r < rows; ++r)
            std::memcpy(s.copy.data() + r * length, base + w.offset + r * stride, length);
        s.primed = true;
        s.segment = segment;
        return;
    }
    // Every row is taken into the copy; the first byte that changed (to the
    // value, with `= V`) is the hit: one a look.
    bool found = false;
    uint32_t at = 0;
    uint8_t was = 0, now = 0;
    for (uint32_t r = 0; r < rows; ++r) {
        const uint8_t* row = base + w.offset + r * stride;
        uint8_t* kept = s.copy.data() + r * length;
        // The search stops at the first hit but the copying goes on, or later rows would be
        // reported again at the next look. With `= V`, a change to another value also goes into
        // the copy, without a hit.
        if (std::memcmp(row, kept, length) == 0) continue;
        for (uint32_t x = 0; !found && x < length; ++x) {
            if (row[x] == kept[x]) continue;
            if (w.when == Watchpoint::When::Equals && row[x] != w.value[0]) continue;
            found = true;
            at = w.offset + r * stride + x;
            was = kept[x];
            now = row[x];
        }
        std::memcpy(kept, row, length);
    }
    if (!found) return;
    // A long block name is cut to fit. The pair in brackets is column and row in a 320-wide
    // buffer: 7D05h is 32005, so (5, 100).
    char what[96];
    if (w.kind == Watchpoint::Kind::Block)
        std::snprintf(what, sizeof what, "%s+%04X (%u, %u)", w.block.c_str(), at, at % stride,
                      at / stride);
    else
        std::snprintf(what, sizeof what, "%04X:%04X", segment, at);
    hit(i, what, byte_text(was), byte_text(now), now_ns);
}

}  // namespace pc

// The colour DAC of the VGA adapter.
//
//   3C6h  pixel mask, read/write. ANDed with every pixel's byte before the
//         colour lookup; FFh lets all 8 bits select the entry.
//   3C7h  write: read index. The entry is latched; the next three reads of 3C9h
//         return its red, green and blue, then the index moves to the next
//         entry (wrapping after 255).
//         read: DAC state, 3 after a read index was set, 0 after a write index.
//   3C8h  write: write index. The next three writes of 3C9h give the entry's
//         red, green and blue; after blue the entry is stored and the index
//         moves to the next entry (wrapping after 255).
//         read: the write index.
//   3C9h  data. Channels are 6 bits: the top two bits of a written byte are
//         dropped, reads return 0..63. Setting either index restarts the
//         red → green → blue step, and an entry left incomplete is not stored.
#pragma once

#include <array>
#include <cstdint>

#include "pc/host.h"

namespace pc {

class Dac {
public:
    Dac() { reset(); }
    void reset();  // all entries black, mask FFh, write index 0

    uint8_t read_p3c6() const { return mask_; }
    void write_p3c6(uint8_t v) { mask_ = v; }
    uint8_t read_p3c7() const { return reading_ ? 3 : 0; }
    void write_p3c7(uint8_t index) {
        read_index_ = index;
        read_step_ = 0;
        reading_ = true;
    }
    uint8_t read_p3c8() const { return write_index_; }
    void write_p3c8(uint8_t index) {
        write_index_ = index;
        write_step_ = 0;
        reading_ = false;
    }
    uint8_t read_p3c9();
    // Inline: a palette load is 768 of these in a row.
    void write_p3c9(uint8_t value) {
        write_latch_[write_step_] = value & 63;
        if (++write_step_ == 3) {
            entries_[write_index_] = {write_latch_[0], write_latch_[1], write_latch_[2]};
            write_step_ = 0;
            write_index_ = static_cast<uint8_t>(write_index_ + 1);
        }
    }

    // Whether the next write of 3C9h stores an entry: which, and as what (for watchpoints).
    bool next_write_stores() const { return write_step_ == 2; }
    uint8_t write_index() const { return write_index_; }
    DacColor stored_by(uint8_t value) const {
        return {write_latch_[0], write_latch_[1], uint8_t(value & 63)};
    }

    const std::array<DacColor, 256>& entries() const { return entries_; }
    // Direct state, for the BIOS mode set and for tests.
    void set_entry(uint8_t index, DacColor c) {
        entries_[index] = {uint8_t(c.r & 63), uint8_t(c.g & 63), uint8_t(c.b & 63)};
    }
    DacColor entry(uint8_t index) const { return entries_[index]; }
    uint8_t mask() const { return mask_; }

private:
    std::array<DacColor, 256> entries_{};
    uint8_t mask_ = 0xFF;
    uint8_t write_index_ = 0;
    uint8_t read_index_ = 0;
    uint8_t write_step_ = 0;  // 0 red, 1 green, 2 blue
    uint8_t read_step_ = 0;
    bool reading_ = false;
    std::array<uint8_t, 3> write_latch_{};
};

// The widening of its channels to 8 bits is expand_6_to_8 (pc/host.h).

}  // namespace pc

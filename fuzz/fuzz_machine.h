// What every fuzz target shares: one emulated PC for the whole run, the screens
// the loaders draw on, a scratch file for loaders that take a name, and the two
// checks made after each input besides the sanitizers':
//   * no guest byte changed outside the ranges the routine may write (its
//     destination; the palette and a loader's body block are not watched: the
//     palette lives in the DAC, the body block is freed before the check);
//   * no heap block is left allocated that was not before.
// A failed check prints what it found and aborts, which the fuzzer reports as a
// crash with the input that caused it.
#pragma once

#include <cstddef>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/simd/dispatch.h"
#include "pc/far_ptr.h"

namespace fuzzing {

// A span of guest memory by linear address, [begin, end).
struct GuestRange {
    uint32_t begin, end;
};

// The linear range of `bytes` bytes from a far pointer's segment start (no offset wrap).
template <pc::GuestByte T>
GuestRange bytes_of(pc::far_ptr<T> p, uint32_t bytes) {
    return {p.linear(), p.linear() + bytes};
}

// Input bytes taken from the front, as a little-endian stream; reads past the
// end give 0.
class InputReader {
public:
    InputReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t word() {
        const uint8_t lo = byte();
        return static_cast<uint16_t>(lo | byte() << 8);
    }
    const uint8_t* rest() const { return data_ + std::min(at_, size_); }
    size_t rest_size() const { return size_ - std::min(at_, size_); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// One input's run: construct before calling the routine, `finish` after.
//
// The watched bytes are snapshot once and kept while the set of watched ranges
// stays the same: a run whose check passed left them exactly as they were. A
// caller that wrote into a watched range itself (a body it placed in a block)
// names that range as `refreshed`, and it is copied again.
class Run {
public:
    // Watches every owned guest byte outside `may_write`.
    explicit Run(const std::vector<GuestRange>& may_write,
                 const std::vector<GuestRange>& refreshed = {});
    // Aborts if a watched byte changed or a heap block leaked.
    void finish();

private:
    int blocks_before_;
};

// Sets up the machine on first use: mode 13h, virtualscreen and tempscreen
// from create_screen(2), both filled with a pattern.
void ensure_machine();

// The guest bytes [p, p + bytes) (no offset wrap), copied out.
std::vector<uint8_t> guest_bytes(pc::far_ptr<const uint8_t> p, uint32_t bytes);
// The pixel rows at the top of the video frame that what the run printed may
// have drawn on (the console writes into mode 13h from the top left): 0 when
// it printed nothing.
uint32_t printed_rows();
// The colour registers now, as 768 six-bit channels (red, green, blue per entry).
std::array<uint8_t, 768> registers();

// Writes the bytes to the run's scratch file; returns its name.
const char* scratch_file(const uint8_t* data, size_t size);

// Holds the vector loops, for one input, to the width `choice` picks modulo 3
// (plain vectors, AVX2, the widest), so that the fuzzer meets every loop this
// processor runs.
class LoopWidth {
public:
    explicit LoopWidth(uint32_t choice) {
        gfx::simd::limit(static_cast<gfx::simd::Width>(choice % 3));
    }
    ~LoopWidth() { gfx::simd::limit(gfx::simd::Width::Avx512); }
    LoopWidth(const LoopWidth&) = delete;
    LoopWidth& operator=(const LoopWidth&) = delete;
};

}  // namespace fuzzing

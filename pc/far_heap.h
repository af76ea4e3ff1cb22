// The heap of the emulated PC: 64 KiB-aligned blocks of conventional memory.
//
// Every block, however small, gets a whole 64 KiB segment of its own below the
// video memory at A000h and starts at offset 0. An offset past a block's end
// therefore lands in that block's own slack, never in another block or in the
// machine's memory, and a 16-bit offset can reach every byte of any block.
// Segment 0000h (the interrupt vectors on a PC, and the null pointer's) is never
// handed out, which leaves nine blocks: 1000h, 2000h, ... 9000h. That holds the
// engine's two off-screen buffers, a picture body and a 64640-byte fire field,
// with room to spare.
//
// The bytes of a segment that its block did not ask for, and free segments,
// belong to no one: the sanitizer build marks them so (guest_poison.h).
#pragma once

#include <array>
#include <cstdint>

#include "pc/far_ptr.h"

namespace pc {

class FarHeap {
public:
    static constexpr int kMaxBlocks = 9;
    static constexpr uint32_t kMaxBlockBytes = 0x10000;

    // `ram` is guest memory, whose heap segments the heap marks as it hands
    // them out; with none, nothing is marked.
    explicit FarHeap(uint8_t* ram = nullptr);
    ~FarHeap();
    FarHeap(const FarHeap&) = delete;
    FarHeap& operator=(const FarHeap&) = delete;

    // A block of `bytes` (1 .. 65536), or the null pointer when the request is
    // empty, too large, the heap is full or a test asked for a failure.
    far_ptr<uint8_t> allocate(uint32_t bytes);
    // Frees a block given by its start; anything else is ignored (and reported
    // false) so a stray free cannot corrupt the heap.
    bool release(far_ptr<const uint8_t> block);

    // A name for a live block, for the inspector and state dumps (the engine
    // names its screen buffers); `name` must outlive the block. Dropped when
    // the block is released. Nothing the program sees depends on it.
    void name(far_ptr<const uint8_t> block, const char* name);

    // Every segment the heap can hand out, in order, as the inspector lists them.
    struct BlockInfo {
        uint16_t segment;
        uint32_t bytes;    // requested size; 0 = free
        const char* name;  // nullptr when unnamed
    };
    BlockInfo block(int slot) const;  // slot 0 .. kMaxBlocks - 1

    // Test hooks.
    void fail_next(int count = 1) { fail_next_ = count; }
    void set_capacity(int blocks);  // 0 .. kMaxBlocks
    int blocks_in_use() const;
    uint32_t block_size(far_ptr<const uint8_t> block) const;  // 0 if not a live block

private:
    uint8_t* segment_bytes(int slot) const;

    uint8_t* ram_;
    std::array<uint32_t, kMaxBlocks> sizes_{};  // 0 = free
    std::array<const char*, kMaxBlocks> names_{};
    int capacity_ = kMaxBlocks;
    int fail_next_ = 0;
};

}  // namespace pc

/*
 * Hands out whole segments from a fixed table of slots, where a slot's number alone gives its
 * segment and a non-zero size marks it as taken. Allocation, release and naming share that table,
 * and each change of ownership is also marked on the guest bytes when there are any.
 */
#include "pc/far_heap.h"

#include <algorithm>

#include "pc/guest_poison.h"

namespace pc {

namespace {
// Slot 0 is 1000h and slot 8 is 9000h; the added 1 skips segment 0.
uint16_t segment_of(int slot) {
    return static_cast<uint16_t>((slot + 1) * 0x1000);
}
// The inverse of segment_of, for block starts only: 2000:0000 gives 1, while 2000:0001, 0000:0000
// and A000:0000 give -1.
int slot_of(far_ptr<const uint8_t> p) {
    if (p.offset() != 0 || p.segment() % 0x1000 != 0) return -1;
    const int slot = p.segment() / 0x1000 - 1;
    return (slot >= 0 && slot < FarHeap::kMaxBlocks) ? slot : -1;
}
}  // namespace

FarHeap::FarHeap(uint8_t* ram) : ram_(ram) {
    for (int slot = 0; slot < kMaxBlocks; ++slot)
        if (ram_) poison::unowned(segment_bytes(slot), kMaxBlockBytes);
}

FarHeap::~FarHeap() {
    // Guest memory goes back to the host whole.
    for (int slot = 0; slot < kMaxBlocks; ++slot)
        if (ram_) poison::owned(segment_bytes(slot), kMaxBlockBytes);
}

uint8_t* FarHeap::segment_bytes(int slot) const {
    return ram_ + linear_address(segment_of(slot), 0);
}

far_ptr<uint8_t> FarHeap::allocate(uint32_t bytes) {
    // Counted before the size is checked, so a request for 0 bytes uses up a failure too.
    if (fail_next_ > 0) {
        --fail_next_;
        return {};
    }
    if (bytes == 0 || bytes > kMaxBlockBytes) return {};
    for (int slot = 0; slot < capacity_; ++slot) {
        if (sizes_[slot] == 0) {
            // The size doubles as the in-use mark, which is why 0 bytes had to be turned away
            // above.
            sizes_[slot] = bytes;
            if (ram_) poison::owned_unfilled(segment_bytes(slot), bytes);
            return {segment_of(slot), 0};
        }
    }
    return {};
}

bool FarHeap::release(far_ptr<const uint8_t> block) {
    const int slot = slot_of(block);
    if (slot < 0 || sizes_[slot] == 0) return false;
    sizes_[slot] = 0;
    names_[slot] = nullptr;
    if (ram_) poison::unowned(segment_bytes(slot), kMaxBlockBytes);
    return true;
}

void FarHeap::name(far_ptr<const uint8_t> block, const char* name) {
    const int slot = slot_of(block);
    if (slot >= 0 && sizes_[slot] != 0) names_[slot] = name;
}

FarHeap::BlockInfo FarHeap::block(int slot) const {
    if (slot < 0 || slot >= kMaxBlocks) return {0, 0, nullptr};
    return {segment_of(slot), sizes_[slot], names_[slot]};
}

void FarHeap::set_capacity(int blocks) {
    // Limits new allocations only: blocks in higher slots stay live and can still be released.
    capacity_ = std::clamp(blocks, 0, kMaxBlocks);
}

int FarHeap::blocks_in_use() const {
    return static_cast<int>(
        std::count_if(sizes_.begin(), sizes_.end(), [](uint32_t s) { return s != 0; }));
}

uint32_t FarHeap::block_size(far_ptr<const uint8_t> block) const {
    const int slot = slot_of(block);
    return slot < 0 ? 0 : sizes_[slot];
}

}  // namespace pc

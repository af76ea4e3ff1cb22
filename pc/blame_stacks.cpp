/*
 * Gives each distinct call stack a small id. A hash table of ids finds a stack already held, and
 * the id is its index in the array of stacks; both are mapped whole at construction.
 */
#include "pc/blame_stacks.h"

#include <sys/mman.h>

#include <new>

namespace pc {

namespace {

constexpr size_t kStacksBytes = sizeof(BlameStack) * BlameStacks::kCapacity;
constexpr size_t kSlotsBytes = sizeof(uint32_t) * BlameStacks::kCapacity * 2;

// Zeroed pages straight from the system: untouched ones cost nothing.
void* zeroed(size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return p;
}

uint64_t hash_of(const BlameStack& s) {
    uint64_t h = 0xcbf29ce484222325u;  // FNV-1a over the addresses
    for (uint32_t i = 0; i < s.depth; ++i) h = (h ^ s.pcs[i]) * 0x100000001b3u;
    return h ^ (h >> 29);
}

bool same(const BlameStack& a, const BlameStack& b) {
    if (a.depth != b.depth) return false;
    for (uint32_t i = 0; i < a.depth; ++i)
        if (a.pcs[i] != b.pcs[i]) return false;
    return true;
}

}  // namespace

BlameStacks::BlameStacks()
    : stacks_(static_cast<BlameStack*>(zeroed(kStacksBytes))),
      slots_(static_cast<uint32_t*>(zeroed(kSlotsBytes))) {}

BlameStacks::~BlameStacks() {
    munmap(stacks_, kStacksBytes);
    munmap(slots_, kSlotsBytes);
}

uint32_t BlameStacks::intern(const BlameStack& stack) {
    // Linear probing. It ends because ids fill at most half of the slots, so a zero slot is always
    // met.
    for (uint32_t slot = static_cast<uint32_t>(hash_of(stack)) % kSlots;;
         slot = (slot + 1) % kSlots) {
        const uint32_t id = slots_[slot];
        if (id == 0) {
            // Once count_ reaches 65535 a new stack is not stored and gets the shared id, while
            // those already held are still found above.
            if (count_ >= kOverflow) return kOverflow;
            stacks_[count_] = stack;
            slots_[slot] = count_;
            return count_++;
        }
        if (same(stacks_[id], stack)) return id;
    }
}

}  // namespace pc

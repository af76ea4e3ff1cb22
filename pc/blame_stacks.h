// The distinct call stacks of a blame run, each kept once under an id. Filled
// from a signal handler: its room is taken up front and interning allocates
// nothing, takes no lock and calls nothing but plain code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/write_blame.h"

namespace pc {

class BlameStacks {
public:
    // Room for this many stacks; the ones past it share kOverflow.
    static constexpr uint32_t kCapacity = 1u << 16;
    static constexpr uint32_t kOverflow = kCapacity - 1;  // an empty stack

    BlameStacks();
    ~BlameStacks();
    BlameStacks(const BlameStacks&) = delete;
    BlameStacks& operator=(const BlameStacks&) = delete;

    // The id of `stack` (1 on), taking it in when new.
    uint32_t intern(const BlameStack& stack);
    const BlameStack& at(uint32_t id) const { return stacks_[id < kCapacity ? id : 0]; }

private:
    static constexpr uint32_t kSlots = kCapacity * 2;  // open addressing, at most half full
    BlameStack* stacks_;                               // [0] the empty stack
    uint32_t* slots_;                                  // ids; 0 empty
    uint32_t count_ = 1;
};

}  // namespace pc

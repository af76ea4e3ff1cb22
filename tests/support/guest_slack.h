// Canaries in a heap block's slack.
//
// The sanitizer build marks the bytes of a segment past its block's requested
// size as no one's, so an engine routine that strays there is reported. A test
// that plants canaries there to check them itself claims those bytes first; the
// heap marks the whole segment again when the block is freed.
#pragma once

#include "pc/far_ptr.h"
#include "pc/guest_poison.h"
#include "pc/machine.h"

namespace testing_support {

template <pc::GuestByte T>
void claim_slack(pc::far_ptr<T> block) {
    pc::Machine& m = pc::Machine::current();
    const auto start = pc::far_ptr<const uint8_t>(block.segment(), 0);
    const uint32_t size = m.heap().block_size(start);
    if (size == 0) return;  // not a heap block: nothing is marked
    pc::poison::owned(m.memory().data() + start.linear() + size, 0x10000 - size);
}

}  // namespace testing_support

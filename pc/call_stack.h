// The call stack of the running code, from the unwind tables every program
// carries (no frame pointers needed), for a blame run's writers. Safe in a
// signal handler once taken outside one (the unwinder finds its tables on
// first use): it allocates nothing.
#pragma once

#include <cstdint>

#include "pc/write_blame.h"

namespace pc {

// The stack from the instruction at `ip` up, the frame it lies in found
// across the signal's: for a handler of a fault at `ip`. Just `ip` when the
// unwinder cannot get there.
BlameStack call_stack_from(uint64_t ip);

// The caller's stack, from the caller on, leaving out its first `skip` frames.
BlameStack call_stack_above(uint32_t skip);

}  // namespace pc

// In a blame run, the writer of what the inspector's pointer is on, appended to
// its hover text: "written at refresh R by routine (file:line) ← caller …".
#pragma once

#include <cstdint>
#include <string>

#include "pc/machine_snapshot.h"

namespace host {

// `picture` as the inspector counts them: 0 the frame, then the heap's
// screen-sized blocks in order. Empty outside a blame run.
std::string pixel_blame(const pc::MachineSnapshot& s, int picture, uint32_t offset);
std::string colour_blame(const pc::MachineSnapshot& s, uint8_t index);

}  // namespace host

// blame.txt of a state dump in a blame run: for the frame and each screen
// buffer, its pixels counted by the routine and line that last wrote them;
// the writer of each colour register and of each port written.
#pragma once

#include <string>

#include "pc/machine_snapshot.h"

namespace host {

// Empty when the snapshot holds no blame.
std::string blame_report(const pc::MachineSnapshot& state);

}  // namespace host

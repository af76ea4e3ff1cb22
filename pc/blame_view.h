// The writers of what a snapshot shows (machine_snapshot.h), in a blame run:
// copied out with it, so the inspector and the state dump can name them while
// the program goes on.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "pc/blame_stacks.h"
#include "pc/write_blame.h"

namespace pc {

class Machine;
struct MachineSnapshot;

struct BlameView {
    std::vector<BlameMark> frame;              // A000:0000, a mark a pixel
    std::vector<std::vector<BlameMark>> heap;  // for each heap block of the snapshot with pixels
    std::array<BlameMark, 256> colours{};
    std::vector<std::pair<uint16_t, BlameMark>> ports;  // each port written, in order
    std::shared_ptr<const BlameStacks> stacks;          // the ids of the marks
};

// Null when the machine keeps no blame.
std::shared_ptr<const BlameView> take_blame_view(const Machine& machine,
                                                 const MachineSnapshot& snapshot);

}  // namespace pc

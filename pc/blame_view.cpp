/*
 * Copies a blame run's marks for the screen, heap blocks, colours and ports into one view, along
 * with the stacks that the marks' ids refer to.
 */
#include "pc/blame_view.h"

#include "pc/machine.h"
#include "pc/machine_snapshot.h"
#include "pc/video_frame.h"

namespace pc {

namespace {
std::vector<BlameMark> marks_of(const WriteBlame& blame, uint16_t segment) {
    std::vector<BlameMark> marks(kScreenBytes);
    const uint32_t first = linear_address(segment, 0);
    for (uint32_t i = 0; i < kScreenBytes; ++i) marks[i] = blame.byte(first + i);
    return marks;
}
}  // namespace

std::shared_ptr<const BlameView> take_blame_view(const Machine& machine,
                                                 const MachineSnapshot& snapshot) {
    const WriteBlame* blame = machine.blame();
    if (blame == nullptr) return nullptr;
    auto view = std::make_shared<BlameView>();
    view->frame = marks_of(*blame, kVideoSegment);
    // A block without pixels still gets an empty entry, so heap[i] here belongs to
    // snapshot.heap[i].
    for (const HeapBlockView& block : snapshot.heap)
        view->heap.push_back(block.pixels.empty() ? std::vector<BlameMark>{}
                                                  : marks_of(*blame, block.segment));
    for (int i = 0; i < 256; ++i) view->colours[i] = blame->colour(static_cast<uint8_t>(i));
    // The counter is wider than a port number: 16 bits would wrap from 65535 to 0 and never end.
    for (uint32_t port = 0; port < 0x10000; ++port)
        if (const BlameMark m = blame->port(static_cast<uint16_t>(port)); m.stack != 0)
            view->ports.emplace_back(static_cast<uint16_t>(port), m);
    view->stacks = blame->stacks();
    return view;
}

}  // namespace pc

/*
 * Puts a ring in front of the machine's trace sink and, at each presented frame, publishes a
 * snapshot of the machine if the link is open, then forwards the frame.
 */
#include "host/sdl2/snapshot_host.h"

#include "pc/machine.h"

namespace pc {

SnapshotHost::~SnapshotHost() {
    if (attached_ && Machine::installed()) Machine::current().trace().set_sink(ring_.next());
}

void SnapshotHost::attach() {
    Machine& machine = Machine::current();
    ring_.set_clock(&machine.clock());
    ring_.set_next(machine.trace().sink());
    machine.trace().set_sink(&ring_);
    attached_ = true;
}

void SnapshotHost::present(const Frame& frame) {
    if (!attached_ && Machine::installed()) attach();
    ++presented_;
    if (link_.open() && Machine::installed()) {
        MachineSnapshot snapshot = take_snapshot(Machine::current(), attached_ ? &ring_ : nullptr,
                                                 presented_, &previous_dac_);
        previous_dac_ = snapshot.dac;
        link_.publish(std::move(snapshot));
    } else {
        // Kept current while nothing is published, so the next snapshot still gets the palette of
        // the frame just before it.
        previous_dac_ = *frame.dac;
    }
    ForwardingHost::present(frame);
}

}  // namespace pc

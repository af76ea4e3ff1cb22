/*
 * Counts presented frames and, for a listed one, writes the machine's whole state to a folder of
 * its own before passing the frame on. The trace ring is tapped when a machine is attached and
 * untapped when it is detached, so dumps in between carry the latest trace. The first failure ends
 * the dumps but not the presenting, and finish() tells it.
 */
#include "host/capture/state_dump_host.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

#include "pc/machine_snapshot.h"
#include "host/capture/state_dump.h"
#include "pc/input_status.h"
#include "pc/machine.h"

namespace host {

StateDumpHost::StateDumpHost(pc::Host& inner, FrameList frames, std::string folder)
    : pc::ForwardingHost(inner), frames_(std::move(frames)), folder_(std::move(folder)) {}

void StateDumpHost::attached(pc::Machine& machine) {
    ring_.tap(machine.trace(), machine.clock());
}

void StateDumpHost::detaching(pc::Machine& machine) {
    ring_.untap(machine.trace());
}

void StateDumpHost::present(const pc::Frame& frame) {
    count_and_dump();
    pc::ForwardingHost::present(frame);
}

void StateDumpHost::present_text(const pc::TextFrame& frame) {
    count_and_dump();
    pc::ForwardingHost::present_text(frame);
}

void StateDumpHost::count_and_dump() {
    ++presented_;
    // Recorded at each frame, listed or not, since a dump's palette history has to show the
    // refreshes before it.
    if (machine() != nullptr)
        history_->record(machine_time() / pc::RetraceTiming::kFrameNs, machine()->dac().entries());
    if (failure_.empty() && frames_.wants(presented_) && machine() != nullptr) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06llu",
                      static_cast<unsigned long long>(presented_));
        std::string why;
        // write_machine_state makes only the frame's own folder, so the one around it has to exist
        // first.
        if (mkdir(folder_.c_str(), 0755) != 0 && errno != EEXIST)
            failure_ = "cannot make " + folder_ + ": " + std::strerror(errno);
        else {
            pc::MachineSnapshot state = pc::take_snapshot(*machine(), &ring_, presented_, nullptr);
            state.palette_history = history_;
            if (!write_machine_state(state, folder_ + name, why)) failure_ = why;
        }
    }
}

bool StateDumpHost::finish(std::string& why) {
    if (failure_.empty()) return true;
    why = failure_;
    return false;
}

}  // namespace host

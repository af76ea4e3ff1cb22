#include "host/capture/recording_host.h"

#include "pc/machine.h"

namespace pc {

RecordingHost::~RecordingHost() {
    if (!recording()) return;
    std::string why;
    if (!stop(why)) inner().write_diagnostic("record: " + why + "\n");
}

void RecordingHost::present(const Frame& frame) {
    recorder_.add(frame, machine_time());
    ForwardingHost::present(frame);
}

uint64_t RecordingHost::machine_time() {
    return Machine::installed() ? Machine::current().clock().now_ns() : clock().now_ns();
}

}  // namespace pc

/*
 * Starts the recorder before forwarding the first qualifying frame, and tries only once, even if
 * the start fails.
 */
#include "host/capture/delayed_record_host.h"

namespace host {

void DelayedRecordHost::present(const pc::Frame& frame) {
    if (!started_ && machine_time() >= from_ns_) {
        started_ = true;
        if (!recorder_.start(path_, failure_) && failure_.empty())
            failure_ = "cannot start recording to " + path_;
    }
    pc::ForwardingHost::present(frame);
}

}  // namespace host

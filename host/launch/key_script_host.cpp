#include "host/launch/key_script_host.h"

#include <algorithm>

namespace host {

KeyScriptHost::KeyScriptHost(pc::Host& inner, const KeyScript& script)
    : pc::ForwardingHost(inner), script_(script), player_(script) {
    have_next_ = player_.next(next_);
    if (!dynamic_cast<pc::VirtualClock*>(&inner.clock()))
        stepped_ = std::make_unique<SteppedClock>(inner.clock());
}

pc::Clock& KeyScriptHost::clock() {
    return stepped_ ? static_cast<pc::Clock&>(*stepped_) : inner().clock();
}

void KeyScriptHost::pump(pc::InputSink& sink) {
    const uint64_t now = machine_time();
    const uint32_t polls_before = polls_.look(now);
    while (have_next_ &&
           (next_.at_ns < now || (next_.at_ns == now && next_.polls <= polls_before))) {
        next_.deliver(sink);
        have_next_ = player_.next(next_);
    }
    pc::ForwardingHost::pump(sink);
}

void KeyScriptHost::wait_input(uint64_t timeout_ns) {
    const uint64_t now = machine_time();
    if (have_next_) {
        timeout_ns = std::min(timeout_ns, next_.at_ns > now ? next_.at_ns - now : 0);
    } else if (now < script_.duration_ns) {
        timeout_ns = std::min(timeout_ns, script_.duration_ns - now);
    }
    pc::ForwardingHost::wait_input(timeout_ns);
    if (stepped_) stepped_->waited_for_input(now + timeout_ns);
}

bool KeyScriptHost::input_ended() const {
    if (have_next_ || machine_time() < script_.duration_ns) return false;
    return pc::ForwardingHost::input_ended();
}

}  // namespace host

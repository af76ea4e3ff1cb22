/*
 * Holds the script in a headless host of its own and, on each pump, lets out the events due by the
 * current machine time.
 */
#include "host/launch/scripted_input.h"

#include "pc/machine.h"

namespace pc {

ScriptedInput::ScriptedInput(Host& inner, const KeyScript& script) : ForwardingHost(inner) {
    schedule_key_script(script, schedule_);
}

void ScriptedInput::pump(InputSink& sink) {
    // Until a machine is installed, the host's own clock gives the time.
    const uint64_t now =
        Machine::installed() ? Machine::current().clock().now_ns() : clock().now_ns();
    schedule_.virtual_clock().wait_until(now);
    schedule_.pump(sink);
    ForwardingHost::pump(sink);
}

}  // namespace pc

// A host decorator that plays a key script into whatever host is underneath,
// at machine time, beside that host's own input.
//
//   KeyScriptHost scripted(window, script);
//   Machine machine(scripted);
//
// Events are made one press at a time as they fall due, so a script of a
// million presses costs no more memory than one of a single press. On a
// running clock (a window) the machine is given machine time that moves only
// at its waits (stepped_clock.h), so the script reaches the program at the
// refreshes it would on the headless machine.
#pragma once

#include <memory>

#include "host/capture/stepped_clock.h"
#include "host/launch/key_script.h"
#include "pc/forwarding_host.h"

namespace host {

class KeyScriptHost final : public pc::ForwardingHost {
public:
    // `script` must outlive the host.
    KeyScriptHost(pc::Host& inner, const KeyScript& script);

    pc::Clock& clock() override;
    void pump(pc::InputSink& sink) override;
    void wait_input(uint64_t timeout_ns) override;
    // Input ends once the script has played out and its last wait passed, and
    // the host underneath has no more.
    bool input_ended() const override;
    // A script that moves the mouse, or says it is there, gives the machine one.
    bool has_mouse() const override { return script_.mouse || pc::ForwardingHost::has_mouse(); }

private:
    const KeyScript& script_;
    KeyScriptPlayer player_;
    ScriptEvent next_;
    bool have_next_ = false;
    std::unique_ptr<SteppedClock> stepped_;  // over a running clock only
    PollCounter polls_;                      // pumps before this one at its time
};

}  // namespace host

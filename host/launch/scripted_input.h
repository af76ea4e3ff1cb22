// A --keys script played into a host that has input of its own (the window,
// the terminal): each key at its machine time, before the host's own input.
// The headless host plays a script itself (schedule_key_script).
#pragma once

#include "host/headless/headless_host.h"
#include "host/launch/key_script.h"
#include "pc/forwarding_host.h"

namespace pc {

class ScriptedInput final : public ForwardingHost {
public:
    ScriptedInput(Host& inner, const KeyScript& script);

    void pump(InputSink& sink) override;

private:
    HeadlessHost schedule_;  // the script's events, on a clock moved to the machine's time
};

}  // namespace pc

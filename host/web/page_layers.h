// The layers the page puts over its host: the key script it was given (in
// its address or a dropped .keys file), played on machine time exactly as
// `--keys` plays it natively, and the run's keys saved as they reach the
// program, in the form `--save-keys` writes, for the page to offer as a file.
//
// Both keep machine time moving only at the program's waits (stepped_clock.h),
// so a run replayed or saved here shows the headless machine's frames.
#pragma once

#include <memory>
#include <string>

#include "host/capture/key_saving_host.h"
#include "host/launch/key_script_host.h"

namespace host {

class PageLayers {
public:
    // `script` (may be null) must outlive the layers; `command` is the
    // program's name on the command line, which the saved script's head names.
    PageLayers(pc::Host& bottom, const KeyScript* script, const std::string& command);

    pc::Host& top() { return saving_; }
    // As the program ends, while the machine keeps time: the expectations due
    // and those never reached said, the saved keys ended (with `end` when
    // the program did not return by itself: the script's own `end` stopped it).
    void finish(bool program_returned);
    // The saved keys: so far (ending with `end` now) while the run goes on,
    // whole once it has ended.
    std::string saved_keys() const;

private:
    std::unique_ptr<KeyScriptHost> scripted_;
    KeySavingHost saving_;
    std::string finished_;
    bool ended_ = false;
};

// The name a page's saved keys are offered under: `<command>-run.keys`.
std::string saved_keys_file(const std::string& command);

}  // namespace host

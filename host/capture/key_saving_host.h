// A host decorator that saves what the person did, as a key script: each key's
// press and release, the mouse's moves and buttons, closing the window, at the
// machine time it reached the program. `--keys @FILE` plays it back, headless
// or in a window, and the program shows the same frames at the same refreshes.
//
//   KeySavingHost saved(window);
//   saved.start("run.keys", program_name, why);
//   Machine machine(saved);
//   ...
//   saved.finish(why);
//
// What reaches the program between two of its waits reaches it at one machine
// time, so on a running clock (a window) the machine is given machine time
// that moves only at its waits (stepped_clock.h), the time the headless machine
// keeps. When input reaches the program at one of several looks at the same
// time, the script says at which (`after N polls`). The script is written as
// the run goes, through host::files::FileWriter: an earlier file of the name is
// replaced only once the script is whole.
#pragma once

#include <memory>
#include <string>

#include "host/capture/stepped_clock.h"
#include "host/files/file_writer.h"
#include "pc/forwarding_host.h"

namespace host {

class KeySavingHost final : public pc::ForwardingHost {
public:
    explicit KeySavingHost(pc::Host& inner);
    ~KeySavingHost() override;

    // Creates `path`; false with the reason.
    bool start(const std::string& path, const std::string& program, std::string& why);
    // Ends the script at the machine time now and names the file; false with
    // the reason. Later calls do nothing.
    bool finish(std::string& why);
    // Stops saving and leaves whatever had the name (the run did not start).
    void discard();
    bool saving() const { return saver_ != nullptr; }

    pc::Clock& clock() override;
    void pump(pc::InputSink& sink) override;
    void wait_input(uint64_t timeout_ns) override;

private:
    class Saver;

    std::unique_ptr<SteppedClock> stepped_;  // over a running clock only
    std::unique_ptr<Saver> saver_;
    files::FileWriter out_;
    PollCounter polls_;
};

}  // namespace host

// The names these had before the hosts had a namespace of their own,
// kept for programs written against them until the next release.
namespace pc {
using KeySavingHost [[deprecated("now host::KeySavingHost")]] = host::KeySavingHost;
}  // namespace pc

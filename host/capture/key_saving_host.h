// A host decorator that saves what the person did, as a key script: each key's
// press and release, the mouse's moves and buttons, closing the window, the
// inspector's edits (`poke`, `colour`), at the machine time it reached the
// program. `--keys @FILE` plays it back, headless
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
// replaced only once the script is whole. Whatever else the run depended on
// is saved with it: the calendar time it started at (`calendar`), and each
// time a key wait found the input at its end (`input ends`).
//
// Asked to (--checks 'every N'), it also writes `expect frame HEX` for the
// frame on the screen every N refreshes (at machine time k × N refreshes: the
// last frame presented at or before it), so the replay checks the run
// (--keys @FILE --check).
#pragma once

#include <memory>
#include <string>

#include "host/capture/stepped_clock.h"
#include "pc/forwarding_host.h"

namespace host {

class KeySavingHost final : public pc::ForwardingHost {
public:
    explicit KeySavingHost(pc::Host& inner);
    ~KeySavingHost() override;

    // Creates `path`; false with the reason.
    // `checks_every`: refreshes between `expect frame` lines; 0: none.
    bool start(const std::string& path, const std::string& program, std::string& why,
               uint64_t checks_every = 0);
    // Saves into memory instead (the page, which has no files to write);
    // `file` is the name the script's head says to replay it from.
    void start_in_memory(const std::string& program, const std::string& file);
    // Saving into memory: the script so far, as finish() would end it now
    // with `end`, so its replay stops where this run was; the run saves on.
    // After finish(), the script as it ended.
    std::string script_so_far() const;
    // Ends the script at the machine time now and names the file; false with
    // the reason. Later calls do nothing.
    bool finish(std::string& why);
    // The run is being ended from outside the program (a limit, a signal):
    // the script ends with `end`, so its replay stops at the same time.
    void ended_from_outside() { ended_from_outside_ = true; }
    // Stops saving and leaves whatever had the name (the run did not start).
    void discard();
    bool saving() const { return saver_ != nullptr; }

    pc::Clock& clock() override;
    void present(const pc::Frame& frame) override;
    void pump(pc::InputSink& sink) override;
    void wait_input(uint64_t timeout_ns) override;
    // What the host underneath says; each time it says the input has ended
    // (standard input at its end, at a key wait), the script says so too.
    bool input_ended() const override;

    // Where the script's text goes: a file (key_saving_file.cpp) or memory.
    class Text {
    public:
        virtual ~Text() = default;
        virtual void write(std::string_view text) = 0;
        virtual bool commit(std::string& why) = 0;
        virtual void abandon() = 0;
    };

private:
    class Saver;
    class MemoryText;

    // Begins the script on `out`.
    void begin(std::unique_ptr<Text> out, const std::string& program, const std::string& replay,
               uint64_t checks_every);

    // Writes the checks due before `now` (at or before it when `ending`).
    void write_checks(uint64_t now, bool ending);

    std::unique_ptr<SteppedClock> stepped_;  // over a running clock only
    std::unique_ptr<Saver> saver_;
    std::unique_ptr<Text> out_;
    MemoryText* memory_ = nullptr;  // out_, when it is memory
    PollCounter polls_;
    mutable PollCounter end_looks_;  // looks at the input's end before this one at its time
    bool ended_from_outside_ = false;
    uint64_t checks_every_ns_ = 0;
    uint64_t next_check_ns_ = 0;
    std::unique_ptr<pc::FrameCopy> shown_;  // the last frame presented, while checks are written
};

}  // namespace host

// The names these had before the hosts had a namespace of their own,
// kept for programs written against them until the next release.
namespace pc {
using KeySavingHost [[deprecated("now host::KeySavingHost")]] = host::KeySavingHost;
}  // namespace pc

// A host decorator that plays a key script into whatever host is underneath,
// at machine time, beside that host's own input, and tests what the script
// expects (expectation.h) at the times it stands.
//
//   KeyScriptHost scripted(window, script, {.stop_at_failure = true});
//   Machine machine(scripted);
//   ...
//   scripted.finish();  // the expectations due at the end, and those not reached
//
// Events are made one press at a time as they fall due, so a script of a
// million presses costs no more memory than one of a single press. On a
// running clock (a window) the machine is given machine time that moves only
// at its waits (stepped_clock.h), so the script reaches the program at the
// refreshes it would on the headless machine.
//
// The script's shots and recordings are taken the same way: `shot NAME`
// writes the frame on the screen at its time (in text mode the text screen),
// `record start FILE` records from the first frame presented after it,
// through the recorder the host stack lends (set_recorder()). Put a
// KeyScriptTimes over the layers that see frames (the recording), so that
// what falls due is taken before they see the next.
//
// An expectation at time T is tested at the first call into the host after T
// (or at finish()), against the last frame presented at or before T. One that
// fails is said in one line naming the script's line and what was seen. With
// stop_at_failure (--check) the first one also leaves, beside the script
// (SCRIPT.line-L/, or keys.line-L/ in the current folder for a script given
// inline), the machine's state (state_dump.h) and differs.png, the pixels
// the expectation is about that are not as expected in white; then the run
// ends with kExitCheckFailed.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/capture/stepped_clock.h"
#include "host/launch/key_script.h"
#include "pc/forwarding_host.h"
#include "pc/trace.h"

namespace host {

// A clock whose calendar is the script's: `epoch` at machine time 0.
class CalendarClock final : public pc::Clock {
public:
    CalendarClock(pc::Clock& inner, int64_t epoch) : inner_(inner), epoch_(epoch) {}
    uint64_t now_ns() const override { return inner_.now_ns(); }
    void wait_until(uint64_t deadline_ns) override { inner_.wait_until(deadline_ns); }
    int64_t calendar_seconds() const override {
        return epoch_ + static_cast<int64_t>(inner_.now_ns() / 1'000'000'000u);
    }

private:
    pc::Clock& inner_;
    int64_t epoch_;
};

struct CheckOptions {
    bool stop_at_failure = false;  // --check
};

// How the script starts and stops a recording; false with the reason.
struct ScriptRecorder {
    std::function<bool(const std::string& path, std::string& why)> start;
    std::function<bool(std::string& why)> stop;
};

class KeyScriptHost final : public pc::ForwardingHost {
public:
    // `script` must outlive the host.
    KeyScriptHost(pc::Host& inner, const KeyScript& script, CheckOptions checks = {});
    ~KeyScriptHost() override;

    pc::Clock& clock() override;
    void present(const pc::Frame& frame) override;
    // The text screen too, for `expect text`.
    bool shows_text_screen() const override { return true; }
    void present_text(const pc::TextFrame& frame) override;
    void pump(pc::InputSink& sink) override;
    void wait_input(uint64_t timeout_ns) override;
    // Input ends once the script has played out and its last wait passed, and
    // the host underneath has no more.
    bool input_ended() const override;
    // A script that moves the mouse, or says it is there, gives the machine one.
    bool has_mouse() const override { return script_.mouse || pc::ForwardingHost::has_mouse(); }

    // As the program ends, while the machine keeps time: tests what is due by
    // now; what the run never reached fails. Later calls do nothing. False
    // when an expectation failed with stop_at_failure.
    bool finish();
    uint32_t expectations_failed() const { return failed_; }
    // False when a shot or a recording of the script failed (each said in one line).
    bool files_whole() const { return files_whole_; }
    void set_recorder(ScriptRecorder recorder) { recorder_ = std::move(recorder); }
    // Takes what is due before `now`: expectations, shots, recordings.
    void take_due(uint64_t now) { take_due(now, false); }

private:
    class PortWatch;

    void attached(pc::Machine& machine) override;
    void detaching(pc::Machine& machine) override;
    // Takes what is due before `now` (at or before it when `ending`).
    void take_due(uint64_t now, bool ending);
    // False when the run is to end.
    bool test(uint32_t check);
    void shoot(const std::string& name);
    void record(const ScriptEvent& event);
    void failed(const Expectation& expected, const std::string& seen);
    std::string dump_folder(int line) const;

    const KeyScript& script_;
    CheckOptions checks_;
    // The input; what the host takes itself; the input's ends (mutable: a
    // look at the end is a const call).
    KeyScriptPlayer player_, timed_;
    mutable KeyScriptPlayer ends_;
    mutable ScriptEvent next_end_;
    mutable bool have_end_ = false;
    mutable PollCounter end_looks_;
    KeyScriptPlayer stops_;  // the script's `end`
    ScriptEvent next_stop_;
    bool have_stop_ = false;
    std::unique_ptr<CalendarClock> calendar_;  // the script's calendar over the machine's clock
    ScriptEvent next_, next_check_;
    bool have_next_ = false, have_check_ = false;
    std::unique_ptr<SteppedClock> stepped_;  // over a running clock only
    PollCounter polls_;                      // pumps before this one at its time
    std::unique_ptr<pc::FrameCopy> shown_;   // the last frame presented; none yet
    std::unique_ptr<pc::FrameCopy> good_;    // the last frame that met `expect frame`
    // The last text screen: its cells, and its picture and colours for `shot`.
    struct ShownText {
        std::array<uint8_t, 80 * 25 * 2> cells;
        std::vector<uint8_t> pixels;
        std::array<pc::DacColor, 256> dac;
    };
    std::unique_ptr<ShownText> shown_text_;
    bool text_on_screen_ = false;       // presented after the last frame of mode 13h
    std::unique_ptr<PortWatch> ports_;  // while a machine is attached and ports are checked
    uint64_t presented_ = 0;
    uint32_t failed_ = 0;
    bool stopping_ = false, finished_ = false;
    bool files_whole_ = true;
    ScriptRecorder recorder_;
};

// Over the layers that see frames: takes what the script has due at each
// call, before they see it.
class KeyScriptTimes final : public pc::ForwardingHost {
public:
    KeyScriptTimes(pc::Host& inner, KeyScriptHost& scripted)
        : pc::ForwardingHost(inner), scripted_(scripted) {}
    void present(const pc::Frame& frame) override {
        scripted_.take_due(machine_time());
        pc::ForwardingHost::present(frame);
    }
    void present_text(const pc::TextFrame& frame) override {
        scripted_.take_due(machine_time());
        pc::ForwardingHost::present_text(frame);
    }
    void pump(pc::InputSink& sink) override {
        scripted_.take_due(machine_time());
        pc::ForwardingHost::pump(sink);
    }
    void wait_input(uint64_t timeout_ns) override {
        scripted_.take_due(machine_time());
        pc::ForwardingHost::wait_input(timeout_ns);
    }

private:
    KeyScriptHost& scripted_;
};

}  // namespace host

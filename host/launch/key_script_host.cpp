/*
 * Plays a key script into a running machine by standing between the machine and another host,
 * forwarding frames, input looks and waits to it. Four players walk the same script, each keeping
 * to one stream (input, timed host work, ends of input, end of run) and holding one event ahead.
 * Input is delivered from pump(); checks, shots and recordings are taken by take_due(), which the
 * present, pump and wait calls run before their own work. Checks judge the copy of the last screen
 * kept here, or the port writes a trace sink noted. attached() must come before port checks can be
 * met, and finish() settles what is left when the run is over.
 */
#include "host/launch/key_script_host.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "host/launch/exit_status.h"
#include "host/launch/key_script_writes.h"
#include "host/terminal/notes.h"
#include "pc/machine.h"
#include "pc/machine_snapshot.h"
#include "pc/text_screen.h"

namespace host {

// Notes, for each check of a port, whether the port was written after the
// previous check of it (or the start) and at or before its time, and passes
// every event on to the sink that was there. The checks' times are known from
// the script, so what a write counts for does not hang on when the host is
// next called.
class KeyScriptHost::PortWatch final : public pc::TraceSink {
public:
    // next_ takes the trace's present sink before this object replaces it below; events are passed
    // on to it and the destructor puts it back.
    PortWatch(const KeyScript& script, pc::Trace& trace, const pc::Clock& clock)
        : trace_(trace), clock_(clock), next_(trace.sink()), met_(script.expectations.size()) {
        // A separate player runs through the whole script here, so the check times are known
        // before the first write without moving the host's own players.
        KeyScriptPlayer player(script);
        ScriptEvent e;
        while (player.next(e)) {
            if (e.kind != ScriptEvent::Kind::Expect) continue;
            const Expectation& expected = script.expectations[e.check];
            if (expected.kind == Expectation::Kind::Port)
                ports_[expected.port].checks.push_back({e.at_ns, e.check});
        }
        trace.set_sink(this);
    }
    ~PortWatch() override { trace_.set_sink(next_); }
    PortWatch(const PortWatch&) = delete;
    PortWatch& operator=(const PortWatch&) = delete;

    void event(const pc::TraceEvent& e) override {
        if (e.kind == pc::TraceEvent::Kind::Out) {
            if (const auto it = ports_.find(e.port); it != ports_.end()) {
                Watched& w = it->second;
                // Checks whose time is past can no longer gain from a write, so they are skipped
                // for good. With checks at 10 and 20 ns, a write at 10 counts for the first and
                // one at 11 for the second. next stays on the marked check, so further writes up
                // to its time change nothing.
                const uint64_t now = clock_.now_ns();
                while (w.next < w.checks.size() && w.checks[w.next].at_ns < now) ++w.next;
                if (w.next < w.checks.size()) met_[w.checks[w.next].check] = true;
            }
        }
        if (next_) next_->event(e);
    }
    void interrupt(const pc::InterruptCall& call) override {
        if (next_) next_->interrupt(call);
    }
    bool written_for(uint32_t check) const { return met_[check]; }

private:
    struct Check {
        uint64_t at_ns;
        uint32_t check;
    };
    struct Watched {
        std::vector<Check> checks;  // in time order
        size_t next = 0;            // the first whose time a write now can still count for
    };

    pc::Trace& trace_;
    const pc::Clock& clock_;
    pc::TraceSink* next_;
    std::map<uint16_t, Watched> ports_;
    std::vector<bool> met_;  // by expectation
};

namespace {

enum class Stream : uint8_t { Input, Timed, InputEnds, End };

// Whatever is not input, End or InputEnds lands in Timed, and there take_due() treats what is
// neither a shot nor a check as a recording: a new kind of event needs a place in both.
Stream stream_of(const ScriptEvent& e) {
    if (e.is_input()) return Stream::Input;
    if (e.kind == ScriptEvent::Kind::End) return Stream::End;
    return e.kind == ScriptEvent::Kind::InputEnds ? Stream::InputEnds : Stream::Timed;
}

// The next event of `player` in `stream`.
bool next_of(KeyScriptPlayer& player, ScriptEvent& event, Stream stream) {
    // Events of other streams are read and dropped, so a player can serve one stream alone. On
    // false, `event` may hold a dropped event and must not be used.
    while (player.next(event)) {
        if (stream_of(event) == stream) return true;
    }
    return false;
}

bool checks_ports(const KeyScript& script) {
    return std::any_of(script.expectations.begin(), script.expectations.end(),
                       [](const Expectation& e) { return e.kind == Expectation::Kind::Port; });
}

std::string seconds_text(uint64_t ns) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", static_cast<double>(ns) / 1e9);
    return text;
}

}  // namespace

// The players keep a reference to `script`, so it must outlive this host. The have_ flags tell
// whether the event held beside them is valid.
KeyScriptHost::KeyScriptHost(pc::Host& inner, const KeyScript& script, CheckOptions checks)
    : pc::ForwardingHost(inner),
      script_(script),
      checks_(checks),
      player_(script),
      timed_(script),
      ends_(script),
      stops_(script) {
    have_stop_ = next_of(stops_, next_stop_, Stream::End);
    have_next_ = next_of(player_, next_, Stream::Input);
    have_end_ = next_of(ends_, next_end_, Stream::InputEnds);
    have_check_ = next_of(timed_, next_check_, Stream::Timed);
    // An inner clock that is already virtual is used as it is; any other is wrapped, and
    // wait_input() then reports its waits to the wrapper.
    if (!dynamic_cast<pc::VirtualClock*>(&inner.clock()))
        stepped_ = std::make_unique<SteppedClock>(inner.clock());
}

KeyScriptHost::~KeyScriptHost() = default;

void KeyScriptHost::attached(pc::Machine& machine) {
    // A stick the script moves is there from the start, as a mouse it moves is.
    for (int stick = 0; stick < 2; ++stick)
        if ((script_.joysticks >> stick) & 1) machine.game_port().plug(stick, true);
    // A script with no port check leaves the trace's sink as it was.
    if (checks_ports(script_))
        ports_ = std::make_unique<PortWatch>(script_, machine.trace(), machine.clock());
}

void KeyScriptHost::detaching(pc::Machine& /*machine*/) {
    // Dropped while the machine still exists, since the destructor writes to the machine's trace.
    ports_.reset();
}

pc::Clock& KeyScriptHost::clock() {
    pc::Clock& machine_clock = stepped_ ? static_cast<pc::Clock&>(*stepped_) : inner().clock();
    if (!script_.calendar) return machine_clock;
    // Made at the first call and kept, so later calls return the same clock.
    if (!calendar_) calendar_ = std::make_unique<CalendarClock>(machine_clock, *script_.calendar);
    return *calendar_;
}

void KeyScriptHost::present(const pc::Frame& frame) {
    ++presented_;
    if (have_check_) {
        // Taken before the copy is replaced: with frames at 90 and 110, a check at 100 sees the
        // frame of 90, while one at 110 is left for later and sees the new frame. If this throws,
        // the inner host never gets the frame.
        take_due(machine_time(), false);
        if (!shown_) shown_ = std::make_unique<pc::FrameCopy>();
        shown_->assign(frame);
        text_on_screen_ = false;
    }
    pc::ForwardingHost::present(frame);
}

void KeyScriptHost::present_text(const pc::TextFrame& frame) {
    ++presented_;
    // Copies are made only while timed events remain. A text frame without cells is forwarded but
    // leaves the kept screen unchanged.
    if (have_check_ && frame.cells != nullptr) {
        take_due(machine_time(), false);
        if (!shown_text_) shown_text_ = std::make_unique<ShownText>();
        std::memcpy(shown_text_->cells.data(), frame.cells, shown_text_->cells.size());
        shown_text_->pixels.assign(
            frame.pixels, frame.pixels + size_t{pc::kTextScreenWidth} * pc::kTextScreenHeight);
        shown_text_->dac = *frame.dac;
        text_on_screen_ = true;
    }
    pc::ForwardingHost::present_text(frame);
}

void KeyScriptHost::pump(pc::InputSink& sink) {
    const uint64_t now = machine_time();
    take_due(now, false);
    const uint32_t polls_before = polls_.look(now);
    // An event whose time has passed goes out whatever its polls count; one due exactly now waits
    // until enough looks at this time have gone by. With polls 2 it is held back at counts 0 and 1
    // and delivered at 2.
    while (have_next_ &&
           (next_.at_ns < now || (next_.at_ns == now && next_.polls <= polls_before))) {
        next_.deliver(sink);
        have_next_ = next_of(player_, next_, Stream::Input);
    }
    pc::ForwardingHost::pump(sink);
}

void KeyScriptHost::wait_input(uint64_t timeout_ns) {
    const uint64_t now = machine_time();
    take_due(now, false);
    if (have_next_) {
        // The wait is cut short at the next input: at 5 ms with an event at 7 ms, a timeout of 10
        // ms becomes 2 ms. An event already due gives 0, the test keeping the unsigned subtraction
        // from wrapping.
        timeout_ns = std::min(timeout_ns, next_.at_ns > now ? next_.at_ns - now : 0);
    } else if (now < script_.duration_ns) {
        timeout_ns = std::min(timeout_ns, script_.duration_ns - now);
    }
    pc::ForwardingHost::wait_input(timeout_ns);
    // The stepped clock is given the end of the shortened wait, not the moment the inner wait
    // returned.
    if (stepped_) stepped_->waited_for_input(now + timeout_ns);
}

bool KeyScriptHost::input_ended() const {
    const uint64_t now = machine_time();
    const uint32_t looks_before = end_looks_.look(now);
    if (have_end_ &&
        (next_end_.at_ns < now || (next_end_.at_ns == now && next_end_.polls <= looks_before))) {
        // Moving on before answering makes one statement end the input for one look. It is tested
        // ahead of the script's pending input, so it holds even with keys still to come.
        have_end_ = next_of(ends_, next_end_, Stream::InputEnds);
        return true;
    }
    // While the script has input or time left, the inner host's input being at its end is hidden,
    // so the program goes on waiting for scripted keys.
    if (have_next_ || now < script_.duration_ns) return false;
    return pc::ForwardingHost::input_ended();
}

// Takes timed events before `now`; those at `now` itself wait, as a frame may yet be presented at
// that time, unless the run is ending.
void KeyScriptHost::take_due(uint64_t now, bool ending) {
    // An end is taken at its time itself, as a limit is: what is due by
    // then is taken first, as at the run's end.
    const bool finishing = ending;  // in finish(): nothing is thrown
    const bool ends = !finishing && have_stop_ && next_stop_.at_ns <= now;
    if (ends) ending = true;
    while (have_check_ && !stopping_ &&
           (next_check_.at_ns < now || (ending && next_check_.at_ns == now))) {
        const ScriptEvent due = next_check_;
        // Advanced before the event is acted on, so a throw below leaves it consumed and finish()
        // does not judge it again.
        have_check_ = next_of(timed_, next_check_, Stream::Timed);
        if (due.kind == ScriptEvent::Kind::Shot) {
            shoot(script_.names[due.check]);
        } else if (due.kind != ScriptEvent::Kind::Expect) {
            record(due);
        } else if (!test(due.check)) {
            // Keeps later calls, finish() included, from taking further events. A failed check
            // throws before the script's own end is reached, so its status wins over 0.
            stopping_ = true;
            if (!finishing) throw pc::MachineStopped(kExitCheckFailed, "an expectation failed");
        }
    }
    if (ends) {
        // Cleared first, so that a later call does not throw for the same end.
        have_stop_ = false;
        throw pc::MachineStopped(0, "the script ends the run");
    }
}

// The result says whether the run may go on, not whether the check was met: a failure also gives
// true when failures do not stop the run. An empty `seen` means met.
bool KeyScriptHost::test(uint32_t check) {
    const Expectation& expected = script_.expectations[check];
    const bool written =
        ports_ && expected.kind == Expectation::Kind::Port && ports_->written_for(check);
    const std::string seen =
        expected.seen(shown_.get(), written, text_on_screen_ ? shown_text_->cells.data() : nullptr);
    if (seen.empty()) {
        if (expected.kind == Expectation::Kind::Frame) {
            if (!good_) good_ = std::make_unique<pc::FrameCopy>();
            *good_ = *shown_;
        }
        return true;
    }
    failed(expected, seen);
    return !checks_.stop_at_failure;
}

// A shot that cannot be written is noted and clears files_whole_, but does not stop the run.
void KeyScriptHost::shoot(const std::string& name) {
    std::string why;
    if (text_on_screen_) {  // the text screen, as --shots takes it
        const ShownText& t = *shown_text_;
        if (write_script_shot(name, pc::TextFrame{t.pixels.data(), &t.dac, t.cells.data()}, why))
            return;
    } else if (!shown_) {
        why = "no frame presented yet";
    } else if (write_script_shot(name, *shown_, why)) {
        return;
    }
    note("key script: shot " + name + " not written: " + why);
    files_whole_ = false;
}

void KeyScriptHost::record(const ScriptEvent& event) {
    std::string why;
    const bool starting = event.kind == ScriptEvent::Kind::RecordStart;
    bool done = false;
    if (starting) {
        // With no recorder set, `why` stays empty and the general reason below is used.
        done = recorder_.start && recorder_.start(script_.names[event.check], why);
    } else {
        done = recorder_.stop && recorder_.stop(why);
    }
    if (done) return;
    if (why.empty()) why = "nothing records here";
    note("key script: record " +
         (starting ? "start " + script_.names[event.check] : std::string("stop")) + ": " + why);
    files_whole_ = false;
}

std::string KeyScriptHost::dump_folder(int line) const {
    return (script_.source.empty() ? std::string("keys") : script_.source) + ".line-" +
           std::to_string(line);
}

void KeyScriptHost::failed(const Expectation& expected, const std::string& seen) {
    ++failed_;
    std::string said = "key script line " + std::to_string(expected.line) + ": expected " +
                       expected.text() + ", saw " + seen;
    // The state is written just for a failure that stops the run, and while a machine is attached;
    // the note is made either way.
    if (checks_.stop_at_failure && machine() != nullptr) {
        const std::string folder = dump_folder(expected.line);
        std::string why;
        const bool written = write_failed_check(*machine(), presented_, shown_.get(), good_.get(),
                                                expected, folder, why);
        said += written ? " (the machine's state is in " + folder + "/)"
                        : " (the machine's state could not be written: " + why + ")";
    }
    note(said);
}

// The work is done once; later calls only return the result again.
bool KeyScriptHost::finish() {
    if (!finished_) {
        finished_ = true;
        const uint64_t now = machine_time();
        if (!stopping_) take_due(now, true);
        if (!stopping_ && have_check_) {
            int line = 0;
            uint32_t missed = 0;
            do {
                // `continue` jumps to the loop's condition, which fetches the next event. Shots
                // and recordings never reached are passed over uncounted; three checks never
                // reached name the first one's line "and 2 more after it".
                if (next_check_.kind != ScriptEvent::Kind::Expect) continue;
                if (missed++ == 0) line = script_.expectations[next_check_.check].line;
            } while (next_of(timed_, next_check_, Stream::Timed));
            have_check_ = false;
            failed_ += missed;
            if (missed > 0) {
                stopping_ = checks_.stop_at_failure;
                note("key script line " + std::to_string(line) + ": the run ended at " +
                     seconds_text(now) + ", before this expectation's time" +
                     (missed > 1 ? " (and " + std::to_string(missed - 1) + " more after it)" : ""));
            }
        }
        if (failed_ > 0 && !checks_.stop_at_failure) {
            note(std::to_string(failed_) + " of " + std::to_string(script_.expectations.size()) +
                 " expectations of the key script were not met");
        }
    }
    // Failures make this false only when they are set to stop the run; otherwise the notes alone
    // tell of them.
    return !(checks_.stop_at_failure && failed_ > 0);
}

}  // namespace host

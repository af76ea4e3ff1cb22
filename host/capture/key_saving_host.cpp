/*
 * The input passes through a sink placed between the inner host and the program: each event goes
 * on unchanged and is also written as a script statement. Statements are relative, so the script's
 * own clock is carried along and a wait is written whenever machine time is ahead of it. Frame
 * digests go into the same stream and must be written before any later input, since a statement
 * for a time already passed is dropped. One of the begin functions opens the text, the host calls
 * add to it, and finishing commits it.
 */
#include "host/capture/key_saving_host.h"

#include <algorithm>
#include <cstdio>

#include "host/capture/frame_digest.h"
#include "host/capture/key_names.h"
#include "pc/input_status.h"
#include "pc/keyboard.h"

namespace host {

namespace {

constexpr uint64_t kRefreshNs = pc::RetraceTiming::kFrameNs;

// A wait as the script reads it: whole refreshes when it is some, else
// milliseconds to the nanosecond.
std::string wait_statement(uint64_t ns) {
    // The callers pass only a difference above zero, so this never yields an empty wait.
    if (ns % kRefreshNs == 0) return "wait " + std::to_string(ns / kRefreshNs);
    std::string text = "wait " + std::to_string(ns / 1'000'000);
    // 1,500,000 ns leaves a rest of 500,000, printed as ".500000" and trimmed to ".5": "wait
    // 1.5ms". The rest is not zero, so trimming stops at a digit, and the buffer holds exactly the
    // point, six digits and the terminator.
    if (const uint64_t rest = ns % 1'000'000) {
        char digits[8];
        std::snprintf(digits, sizeof digits, ".%06llu", static_cast<unsigned long long>(rest));
        std::string fraction = digits;
        while (fraction.back() == '0') fraction.pop_back();
        text += fraction;
    }
    return text + "ms";
}

std::string hex(uint8_t v) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", v);
    return text;
}

const char* button_name(int bit) {
    return bit == 1 ? "left" : bit == 2 ? "right" : "middle";
}

}  // namespace

// Turns what one look at the input delivers into statements. It keeps the
// time the script has reached as the player counts it, so each wait is what
// takes the player to the event's time.
class KeySavingHost::Saver final : public pc::InputSink {
public:
    explicit Saver(Text& out) : out_(out) {}

    void begin_pump(pc::InputSink* sink, uint64_t now, uint32_t polls) {
        sink_ = sink;
        now_ = now;
        polls_ = polls;
    }
    // Nothing is held over to the next look: a make code still waiting for its keystroke, or an
    // E0h for its code, is written now, at this look's time.
    void end_pump() {
        flush_make();
        if (extended_) line("scancode E0");
        extended_ = false;
    }
    // A statement at machine time `at`, before the next look at the input;
    // none when the script has already passed that time (after a close).
    void at_time(uint64_t at, const std::string& statement) {
        if (at < at_) return;
        if (at > at_) {
            write(wait_statement(at - at_));
            at_ = at;
            // Polls are counted afresh at each machine time.
            at_polls_ = 0;
        }
        write(statement);
    }
    void end(uint64_t now) {
        if (now > at_) write(wait_statement(now - at_));
        at_ = std::max(at_, now);
    }
    // What end(now) and then `end` would add, written nowhere.
    std::string ending_at(uint64_t now) const {
        return (now > at_ ? wait_statement(now - at_) + "\n" : std::string()) + "end\n";
    }

    void scancode(uint8_t code) override {
        sink_->scancode(code);
        // The prefix is held back, since it belongs to the statement of the code that follows. A
        // second one in a row is not held but handled below as a code.
        if (code == pc::scan::kExtended && !extended_) {
            flush_make();
            extended_ = true;
            return;
        }
        flush_make();
        const bool extended = extended_;
        extended_ = false;
        if (code & pc::scan::kBreak) {
            // A release has no keystroke, so any name with this make code will do.
            const std::string name = key_name(code & 0x7F, extended);
            if (!name.empty()) return line("key " + name + " up");
            return raw(code, extended);
        }
        // The press waits here because its name depends on the keystroke that may follow in the
        // same look.
        make_ = code;
        make_extended_ = extended;
        have_make_ = true;
    }
    void keystroke(uint8_t ascii, uint8_t scan) override {
        sink_->keystroke(ascii, scan);
        // One statement then stands for both events: make code 1Eh followed by the keystroke 'a'
        // with scan 1Eh becomes "key a down". Without an exact name the two are written
        // separately, the make code first.
        if (have_make_ && make_ == scan) {
            const std::string name = key_name(scan, make_extended_, ascii);
            if (!name.empty()) {
                have_make_ = false;
                return line("key " + name + " down");
            }
        }
        flush_make();
        KeyStroke key;
        const std::string one(1, static_cast<char>(ascii));
        // The short form is used only if the character alone leads back to the same scan code;
        // otherwise both bytes are written in hex, as for Space, which the range leaves out.
        if (key_by_name(one, key) && key.scan == scan && one.size() == 1 && ascii > 32 &&
            ascii < 127) {
            return line("keystroke " + one);
        }
        line("keystroke " + hex(ascii) + " " + hex(scan));
    }
    void pointer(int x, int y, uint8_t buttons) override {
        sink_->pointer(x, y, buttons);
        flush_make();
        // Only the script gets the clamped position; the program has already received the one
        // reported.
        x = std::clamp(x, 0, 319);
        y = std::clamp(y, 0, 199);
        // The first report is written even at 0, 0, as no earlier position is known.
        if (!pointer_known_ || x != x_ || y != y_)
            line("mouse " + std::to_string(x) + " " + std::to_string(y));
        // Only changed buttons are written: going from 1 to 3 differs in bit 2 alone and gives
        // "mouse right down".
        for (int bit = 1; bit <= 4; bit <<= 1) {
            if ((buttons ^ buttons_) & bit)
                line(std::string("mouse ") + button_name(bit) + (buttons & bit ? " down" : " up"));
        }
        pointer_known_ = true;
        x_ = x;
        y_ = y;
        buttons_ = buttons & 7;
    }
    void poke(uint16_t segment, uint16_t offset, uint8_t value) override {
        sink_->poke(segment, offset, value);
        // A waiting make code came earlier, so it has to be written first to keep the order of
        // events; the other handlers do the same.
        flush_make();
        char text[40];
        std::snprintf(text, sizeof text, "poke %04X:%04X = %u", segment, offset, value);
        line(text);
    }
    void colour(uint8_t index, pc::DacColor c) override {
        sink_->colour(index, c);
        flush_make();
        line("colour " + std::to_string(index) + " = " + std::to_string(c.r) + " " +
             std::to_string(c.g) + " " + std::to_string(c.b));
    }
    void joystick_plugged(int stick, bool plugged) override {
        sink_->joystick_plugged(stick, plugged);
        flush_make();
        // Sticks and buttons are numbered from 0 here and from 1 in the script.
        line("joystick " + std::to_string(stick + 1) + (plugged ? " plugged" : " unplugged"));
    }
    void joystick_moved(int stick, uint8_t x, uint8_t y) override {
        sink_->joystick_moved(stick, x, y);
        flush_make();
        line("joystick " + std::to_string(stick + 1) + " " + std::to_string(x) + " " +
             std::to_string(y));
    }
    void joystick_button(int button, bool down) override {
        sink_->joystick_button(button, down);
        flush_make();
        line("button " + std::to_string(button + 1) + (down ? " down" : " up"));
    }
    void window_closed() override {
        sink_->window_closed();
        flush_make();
        line("close");
        at_ += kRefreshNs;  // as the player counts a close
        at_polls_ = 0;
    }

private:
    // A make code with no keystroke after it in the same look.
    void flush_make() {
        if (!have_make_) return;
        have_make_ = false;
        const std::string name = key_name(make_, make_extended_, -1);
        if (!name.empty()) return line("key " + name + " down");
        raw(make_, make_extended_);
    }
    void raw(uint8_t code, bool extended) {
        if (extended) line("scancode E0");
        line("scancode " + hex(code));
    }
    void line(const std::string& statement) {
        // The wait comes before the poll count, because the count is relative to the time the wait
        // reaches. With input at the third look of one time, polls_ is 2 and "after 2 polls" is
        // written once; input at the next look adds "after 1 polls".
        if (now_ > at_) {
            write(wait_statement(now_ - at_));
            at_ = now_;
            at_polls_ = 0;
        }
        // Input after a close, within the refresh the close takes, is sent at its end.
        if (now_ == at_ && polls_ > at_polls_) {
            write("after " + std::to_string(polls_ - at_polls_) + " polls");
            at_polls_ = polls_;
        }
        write(statement);
    }
    void write(std::string text) {
        text += '\n';
        out_.write(text);
    }

    Text& out_;
    pc::InputSink* sink_ = nullptr;
    uint64_t now_ = 0;
    uint32_t polls_ = 0;
    // Starts at 0, so the first wait covers all machine time before the first event.
    uint64_t at_ = 0;  // the time the script has reached
    uint32_t at_polls_ = 0;
    bool extended_ = false;  // an E0h waits for its code
    bool have_make_ = false;
    uint8_t make_ = 0;
    bool make_extended_ = false;
    bool pointer_known_ = false;
    int x_ = 0, y_ = 0;
    uint8_t buttons_ = 0;
};

// A virtual clock is used as it is; any other is wrapped so that time stands still between the
// program's waits.
KeySavingHost::KeySavingHost(pc::Host& inner) : pc::ForwardingHost(inner) {
    if (!dynamic_cast<pc::VirtualClock*>(&inner.clock()))
        stepped_ = std::make_unique<SteppedClock>(inner.clock());
}

// A script still open is finished here, and a failure goes to the diagnostics, as there is no
// caller to return it to.
KeySavingHost::~KeySavingHost() {
    std::string why;
    if (saving() && !finish(why)) inner().write_diagnostic("save-keys: " + why + "\n");
}

// Committing leaves the text in place, so it can still be read after the script has ended.
class KeySavingHost::MemoryText final : public KeySavingHost::Text {
public:
    void write(std::string_view text) override { text_.append(text); }
    bool commit(std::string& /*why*/) override { return true; }
    void abandon() override { text_.clear(); }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

void KeySavingHost::begin(std::unique_ptr<Text> out, const std::string& program,
                          const std::string& replay, uint64_t checks_every) {
    // The text must be in place before the saver is made, since the saver keeps a reference to it.
    out_ = std::move(out);
    // The calendar at machine time 0, whatever the time is now.
    const int64_t calendar =
        clock().calendar_seconds() - static_cast<int64_t>(machine_time() / 1'000'000'000u);
    // The calendar is taken back by the whole seconds already run: 1000 at machine time 5.7 s
    // gives 995.
    const std::string head = "# What was done in " + program +
                             ", at the machine time it reached the program.\n"
                             "# Play it again: " +
                             program + " --keys @" + replay + " (add --headless for no window)\n" +
                             "calendar " + std::to_string(calendar) + "\n" +
                             (inner().has_mouse() ? "mouse present\n" : "");
    out_->write(head);
    saver_ = std::make_unique<Saver>(*out_);
    // The first check is due one interval in, not at time 0. An interval of 0 turns checks off,
    // and write_checks relies on that test to keep its loop from running forever.
    checks_every_ns_ = checks_every * kRefreshNs;
    next_check_ns_ = checks_every_ns_;
}

void KeySavingHost::start_in_memory(const std::string& program, const std::string& file) {
    if (saving()) return;
    auto memory = std::make_unique<MemoryText>();
    // Taken before ownership moves to out_, to reach the text later by its own type.
    memory_ = memory.get();
    begin(std::move(memory), program, file, 0);
}

std::string KeySavingHost::script_so_far() const {
    if (!memory_) return {};
    std::string text = memory_->text();
    // The ending is added to the copy only, so the running script is not closed by being read.
    if (saver_) text += saver_->ending_at(machine_time());
    return text;
}

bool KeySavingHost::finish(std::string& why) {
    if (!saver_) return true;
    // Checks come before the final wait, which would carry the script past their times. This is
    // the last chance for a check due exactly now, hence the inclusive form.
    write_checks(machine_time(), true);
    saver_->end(machine_time());
    if (ended_from_outside_) saver_->at_time(machine_time(), "end");
    saver_.reset();
    return out_->commit(why);
}

void KeySavingHost::discard() {
    // Dropping the saver first also makes saving() false, so the destructor will not commit what
    // is abandoned.
    saver_.reset();
    if (out_) out_->abandon();
}

pc::Clock& KeySavingHost::clock() {
    return stepped_ ? static_cast<pc::Clock&>(*stepped_) : inner().clock();
}

void KeySavingHost::write_checks(uint64_t now, bool ending) {
    if (!saver_ || checks_every_ns_ == 0 || !shown_) return;
    // A check due exactly now is left, because a frame presented at this same time would be the
    // one it must describe. With an interval of 100 and now at 250, checks are written at 100 and
    // 200, and 300 is next.
    while (next_check_ns_ < now || (ending && next_check_ns_ == now)) {
        saver_->at_time(next_check_ns_, "expect frame " + digest_hex(frame_digest(shown_->view())));
        next_check_ns_ += checks_every_ns_;
    }
}

void KeySavingHost::present(const pc::Frame& frame) {
    if (saver_ && checks_every_ns_ != 0) {
        const uint64_t now = machine_time();
        if (!shown_) {
            // Before the first frame there is nothing to check.
            while (next_check_ns_ < now) next_check_ns_ += checks_every_ns_;
            shown_ = std::make_unique<pc::FrameCopy>();
        }
        // The checks due so far belong to the previous frame, so they are written before the copy
        // is replaced.
        write_checks(now, false);
        shown_->assign(frame);
    }
    pc::ForwardingHost::present(frame);
}

void KeySavingHost::pump(pc::InputSink& sink) {
    if (!saver_) return pc::ForwardingHost::pump(sink);
    const uint64_t now = machine_time();
    // Checks go first: input written at now would move the script past their times and they would
    // be dropped.
    write_checks(now, false);
    saver_->begin_pump(&sink, now, polls_.look(now));
    pc::ForwardingHost::pump(*saver_);
    saver_->end_pump();
}

bool KeySavingHost::input_ended() const {
    const uint64_t now = machine_time();
    // Every look is counted, also those answered with no, so the script can say which look found
    // the end.
    const uint32_t looks_before = end_looks_.look(now);
    if (!pc::ForwardingHost::input_ended()) return false;
    if (saver_) {
        saver_->at_time(now, looks_before
                                 ? "input ends after " + std::to_string(looks_before) + " looks"
                                 : std::string("input ends"));
    }
    return true;
}

void KeySavingHost::wait_input(uint64_t timeout_ns) {
    // Read before waiting, so that the deadline handed to the stepped clock is counted from the
    // start of the wait.
    const uint64_t now = machine_time();
    write_checks(now, false);
    pc::ForwardingHost::wait_input(timeout_ns);
    if (stepped_) stepped_->waited_for_input(now + timeout_ns);
}

}  // namespace host

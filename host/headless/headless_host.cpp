/*
 * Plays scripted input to the machine on a virtual clock and records the frames and modes it sets.
 * The scripting calls queue events by time, wait_input moves the clock towards the next one, and
 * pump delivers those due.
 */
#include "host/headless/headless_host.h"

#include <algorithm>
#include <cstring>

#include "pc/keyboard.h"

namespace host {

void HeadlessHost::key_down(uint8_t scan, int ascii, uint64_t at_ns) {
    add(at_ns, {Event::Kind::Scancode, scan});
    // A negative ascii sends the scancode alone, as type() does for Shift.
    if (ascii >= 0) add(at_ns, {Event::Kind::Keystroke, static_cast<uint8_t>(ascii), scan});
}

void HeadlessHost::key_up(uint8_t scan, uint64_t at_ns) {
    add(at_ns, {Event::Kind::Scancode, static_cast<uint8_t>(scan | pc::scan::kBreak)});
}

void HeadlessHost::type(uint8_t ascii, uint64_t at_ns) {
    bool shifted = false;
    const uint8_t scan = pc::scancode_for_ascii(ascii, &shifted);
    constexpr uint8_t kLeftShift = 0x2A;
    // These events share one time, so their order rests on the multimap keeping insertion order
    // for equal keys.
    if (shifted) key_down(kLeftShift, -1, at_ns);
    key_down(scan, ascii, at_ns);
    key_up(scan, at_ns);
    if (shifted) key_up(kLeftShift, at_ns);
}

void HeadlessHost::close_window(uint64_t at_ns) {
    add(at_ns, {Event::Kind::Close});
}

void HeadlessHost::move_pointer(int x, int y, uint8_t buttons, uint64_t at_ns) {
    add(at_ns, {Event::Kind::Pointer, buttons, 0, x, y});
}

bool HeadlessHost::set_mode(pc::VideoMode mode, std::string& why) {
    if (!mode_failure_.empty()) {
        why = mode_failure_;
        return false;
    }
    mode_ = mode;
    modes_.push_back(mode);
    return true;
}

void HeadlessHost::present(const pc::Frame& frame) {
    frame_.assign(frame);
    const uint64_t number = frames_++;
    if (on_present_) on_present_(frame_, number);
}

void HeadlessHost::pump(pc::InputSink& sink) {
    const uint64_t now = clock_.now_ns();
    while (!script_.empty() && script_.begin()->first <= now) {
        // Copied and erased before delivery, so the sink may script more input meanwhile; an event
        // due by `now` still goes out in this pump.
        const Event e = script_.begin()->second;
        script_.erase(script_.begin());
        switch (e.kind) {
            case Event::Kind::Scancode: sink.scancode(e.a); break;
            case Event::Kind::Keystroke: sink.keystroke(e.a, e.b); break;
            case Event::Kind::Pointer: sink.pointer(e.x, e.y, e.a); break;
            case Event::Kind::Close: sink.window_closed(); break;
        }
    }
}

void HeadlessHost::wait_input(uint64_t timeout_ns) {
    uint64_t until = clock_.now_ns() + timeout_ns;
    // An overdue event must not turn the clock back: at 10 with an event at 5 and a timeout of
    // 100, the wait ends at 10.
    if (!script_.empty())
        until = std::min(until, std::max(script_.begin()->first, clock_.now_ns()));
    clock_.wait_until(until);
}

}  // namespace host

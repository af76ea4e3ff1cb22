#include "host/sdl2/sdl_host.h"

#include <cstdio>
#include <cstring>

#include "host/terminal/console_output.h"
#include "host/terminal/notes.h"
#include "pc/input_status.h"
#include "pc/machine.h"
#include "pc/pausable_clock.h"

namespace host {

SdlHost::SdlHost(WindowLink& link, pc::Clock& clock, bool text_in_window)
    : link_(link), clock_(clock), text_in_window_(text_in_window) {}

SdlHost::~SdlHost() {
    finish_output();
}

bool SdlHost::set_mode(pc::VideoMode mode, std::string& why) {
    if (!link_.set_mode(mode, why)) return false;
    if (mode == pc::VideoMode::Graphics && window_path_) window_path_(why);
    why.clear();
    if (mode == pc::VideoMode::Text && mode_ == pc::VideoMode::Graphics && !text_in_window_) {
        // What was typed into the terminal while the window had the keys was
        // not meant for the shell, nor for the program's console.
        terminal_.discard_pending();
    }
    mode_ = mode;
    shown_.forget();
    return true;
}

void SdlHost::present(const pc::Frame& frame) {
    if (mode_ != pc::VideoMode::Graphics) return;
    // --goto: the frames the clock runs ahead through are not shown, only
    // those of the last refreshes before it stops.
    if (const auto* pausable = dynamic_cast<const pc::PausableClock*>(&clock_)) {
        const uint64_t to = pausable->running_ahead_to();
        if (to != 0 && clock_.now_ns() + 2 * pc::RetraceTiming::kFrameNs < to) return;
    }
    if (!shown_.keep_if_changed(frame)) return;
    static_cast<pc::FrameCopy&>(link_.frames.back()) = shown_.frame();
    link_.frames.publish();
    link_.frame_published();
}

void SdlHost::present_text(const pc::TextFrame& frame) {
    if (mode_ == pc::VideoMode::Text && text_in_window_) link_.publish_text(frame);
}

void SdlHost::pump(pc::InputSink& sink) {
    if (link_.take_record_key() && toggle_recording_) {
        std::string title_line;
        link_.show_recording(toggle_recording_(title_line));
        if (!title_line.empty()) link_.confirm(std::move(title_line));
    }
    if (link_.take_keep_last_key() && keep_last_) keep_last_();
    if (window_has_keys()) {
        link_.input.drain(sink);
    } else {
        terminal_.pump(sink);
    }
}

void SdlHost::wait_input(uint64_t timeout_ns) {
    // --goto: while the clock runs ahead a wait for input passes at once, as
    // the headless machine's does, up to where the run ahead stops.
    if (const auto* pausable = dynamic_cast<pc::PausableClock*>(&clock_)) {
        if (const uint64_t ahead_to = pausable->running_ahead_to()) {
            const uint64_t now = clock_.now_ns();
            clock_.wait_until(timeout_ns < ahead_to - now ? now + timeout_ns : ahead_to);
            return;
        }
    }
    if (window_has_keys()) {
        link_.input.wait(timeout_ns);
    } else {
        terminal_.wait(timeout_ns);
    }
}

void SdlHost::write_stdout(std::string_view text) {
    write_console(text);
}

void SdlHost::write_diagnostic(std::string_view text) {
    note(text);  // the machine's "pc: ..." lines, as the program's own
}

void SdlHost::finish_output() {
    end_console_line();
}

}  // namespace host

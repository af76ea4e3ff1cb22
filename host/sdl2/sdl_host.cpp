/*
 * Carries the program's frames, input and console output, choosing between window and terminal by
 * the current mode. Frames go out only in graphics mode and only when they changed; input comes
 * from the link's queue in graphics mode and from the terminal otherwise.
 */
#include "host/sdl2/sdl_host.h"

#include <cstdio>
#include <cstring>

#include "host/terminal/raw_terminal.h"
#include "pc/machine.h"

namespace pc {

SdlHost::SdlHost(WindowLink& link, Clock& clock) : link_(link), clock_(clock) {}

SdlHost::~SdlHost() {
    finish_output();
}

bool SdlHost::set_mode(VideoMode mode, std::string& why) {
    if (!link_.set_mode(mode, why)) return false;
    // After a successful switch to graphics, why carries the line on how the window draws, so it
    // is passed on before being cleared.
    if (mode == VideoMode::Graphics && window_path_) window_path_(why);
    why.clear();
    if (mode == VideoMode::Text && mode_ == VideoMode::Graphics) {
        // What was typed into the terminal while the window had the keys was
        // not meant for the shell, nor for the program's console.
        terminal_.discard_pending();
    }
    mode_ = mode;
    // Without this, the first frame after a mode change would be dropped if it matched the last
    // one published.
    shown_.forget();
    return true;
}

void SdlHost::present(const Frame& frame) {
    if (mode_ != VideoMode::Graphics) return;
    if (!shown_.keep_if_changed(frame)) return;
    static_cast<FrameCopy&>(link_.frames.back()) = shown_.frame();
    link_.frames.publish();
    link_.frame_published();
}

void SdlHost::pump(InputSink& sink) {
    if (const int signal = interrupt_requested()) {
        // Ctrl+C: the program ends through its callers, which finish their files.
        throw MachineStopped(128 + signal, "interrupted");
    }
    // The key press is consumed even when no toggle is set, because take_record_key() is tested
    // first.
    if (link_.take_record_key() && toggle_recording_) link_.show_recording(toggle_recording_());
    if (mode_ == VideoMode::Graphics) {
        link_.input.drain(sink);
    } else {
        terminal_.pump(sink);
    }
}

void SdlHost::wait_input(uint64_t timeout_ns) {
    if (mode_ == VideoMode::Graphics) {
        link_.input.wait(timeout_ns);
    } else {
        terminal_.wait(timeout_ns);
    }
}

void SdlHost::write_stdout(std::string_view text) {
    if (text.empty()) return;
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    line_open_ = text.back() != '\n';
}

void SdlHost::write_diagnostic(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void SdlHost::finish_output() {
    // write_stdout() clears line_open_, so a second call, such as the destructor's, adds no blank
    // line.
    if (line_open_) write_stdout("\n");
}

}  // namespace pc

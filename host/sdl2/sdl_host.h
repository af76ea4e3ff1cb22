// The host the program sees when it runs in a window: the machine's side of it.
//
// Threads. The program, and with it the whole emulated PC, runs on the
// machine's thread and calls this host only from there. The window belongs to
// the window's thread (the process's main thread; see window_thread.h), which
// shows the frames and gathers the input. The two share a WindowLink and
// nothing else:
//   * present() copies the finished frame into the link's back slot and
//     publishes it: a few microseconds, and it never waits for the window;
//   * pump() takes all the input the window's thread has queued;
//   * set_mode() asks the window's thread to open or close the window and
//     waits for its answer, as a BIOS call waits for the adapter.
// Text mode is the terminal the program was started from: output goes to
// standard output and keys come from standard input (raw, see host/terminal),
// read on the machine's thread. Or, `text_in_window`, the text screen is drawn
// in the window (published through the link) and its keys are the window's;
// the program's output still goes to standard output as well.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "host/sdl2/window_link.h"
#include "host/terminal/terminal_input.h"
#include "pc/clock.h"
#include "pc/frame_memory.h"
#include "pc/host.h"

namespace host {

class SdlHost final : public pc::Host {
public:
    // `clock` is the machine's time (the real clock, or one that follows the display).
    SdlHost(WindowLink& link, pc::Clock& clock, bool text_in_window = false);

    // F10 in the window: called on the machine's thread, returns whether a
    // recording runs now (shown in the window's title).
    // F10: `toggle` starts or stops a recording, whether one runs after, and
    // what the title confirms (may be left empty).
    void on_record_key(std::function<bool(std::string&)> toggle) {
        toggle_recording_ = std::move(toggle);
    }
    // Shift+F10 in the window: called on the machine's thread.
    void on_keep_last_key(std::function<void()> keep) { keep_last_ = std::move(keep); }
    // Each time the window opens, on the machine's thread: how it draws (one line).
    void on_window_path(std::function<void(const std::string&)> said) {
        window_path_ = std::move(said);
    }
    ~SdlHost() override;

    pc::Clock& clock() override { return clock_; }
    bool set_mode(pc::VideoMode mode, std::string& why) override;
    void present(const pc::Frame& frame) override;
    void pump(pc::InputSink& sink) override;
    void wait_input(uint64_t timeout_ns) override;
    bool shows_text_screen() const override { return text_in_window_; }
    void present_text(const pc::TextFrame& frame) override;
    bool input_ended() const override { return !window_has_keys() && terminal_.ended(); }
    bool has_mouse() const override { return true; }
    void show_pointer(bool shown) override { link_.set_cursor(shown); }
    void set_title(std::string_view title) override { link_.set_title(std::string(title)); }
    void write_stdout(std::string_view text) override;
    void write_diagnostic(std::string_view text) override;

    // Ends the program's last line, if it left one open, so a shell prompt
    // that follows starts on a line of its own.
    void finish_output();

private:
    bool window_has_keys() const { return mode_ == pc::VideoMode::Graphics || text_in_window_; }

    WindowLink& link_;
    pc::Clock& clock_;
    bool text_in_window_;
    TerminalInput terminal_;
    pc::VideoMode mode_ = pc::VideoMode::Text;
    std::function<bool(std::string&)> toggle_recording_;
    std::function<void()> keep_last_;
    std::function<void(const std::string&)> window_path_;

    pc::FrameMemory shown_;  // the frame last published
};

}  // namespace host

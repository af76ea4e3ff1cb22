// The host the program sees when mode 13h is drawn in the terminal: the machine's side.
//
// Threads as in the window host: the program runs on the machine's thread and
// calls this host only from there; the drawing thread owns the terminal's
// screen while the picture is up (terminal_screen.h). Text mode reads the
// console's typed bytes from standard input (host/terminal); mode 13h reads
// keys (terminal_keys.h) from the terminal, raw and without echo: standard
// input, or the controlling terminal when standard input is not one (and
// the console's bytes too when standard input is closed or /dev/null). A
// terminal that hangs up ends the run as SIGHUP does.
//
// Text mode is shown as mode 13h is, on the terminal's alternate screen: the
// text screen in its character cells, in sixteen colours (text_cells.h), the
// rows that changed at each presentation. A run that ends in text mode leaves
// the text screen's rows, down to its last that is not blank, on the
// terminal's own screen as plain lines, so they stay in its scrollback; what
// the program prints while the picture is up is held and printed once the
// terminal's own screen is back.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "host/terminal/terminal_input.h"
#include "host/terminal_video/terminal_keys.h"
#include "host/terminal_video/terminal_link.h"
#include "host/terminal_video/text_cells.h"
#include "pc/clock.h"
#include "pc/frame_memory.h"
#include "pc/host.h"

namespace host {

class TerminalHost final : public pc::Host {
public:
    // `console_fd`: where text mode's typed bytes are read from; `keys_fd`:
    // the terminal mode 13h's keys are read from.
    TerminalHost(TerminalLink& link, pc::Clock& clock, int console_fd = 0, int keys_fd = 0);

    pc::Clock& clock() override { return clock_; }
    bool set_mode(pc::VideoMode mode, std::string& why) override;
    void present(const pc::Frame& frame) override;
    bool shows_text_screen() const override { return true; }
    void present_text(const pc::TextFrame& frame) override;
    void pump(pc::InputSink& sink) override;
    void wait_input(uint64_t timeout_ns) override;
    bool input_ended() const override { return terminal_.ended() || keys_ended_; }
    bool has_mouse() const override { return false; }
    void write_stdout(std::string_view text) override;
    void write_diagnostic(std::string_view text) override;
    void attach(pc::Machine& machine) override { machine_ = &machine; }
    void detach() override;

    // Once the drawing thread has given the screen back: prints what was held
    // and ends the program's last line, if it left one open.
    void finish_output();

private:
    uint64_t now_ns() const;
    // Gives the terminal's own screen back from the text screen's cells.
    void leave_text_screen();

    TerminalLink& link_;
    pc::Clock& clock_;
    TerminalInput terminal_;
    int keys_fd_;
    std::optional<RawTerminal> keys_raw_;  // a terminal other than the console's
    TerminalKeys keys_;
    bool keys_ended_ = false;  // standard input ended while the picture was up
    pc::VideoMode mode_ = pc::VideoMode::Text;
    std::string held_;  // printed while the picture was up

    pc::FrameMemory shown_;  // the frame last published
    pc::Machine* machine_ = nullptr;
    std::optional<std::array<uint8_t, 80 * 25 * 2>> last_text_;  // as the run ended in text mode
    TextCells text_cells_;
    bool text_screen_up_ = false;           // the alternate screen shows the text screen's cells
    int text_columns_ = 0, text_rows_ = 0;  // the terminal's size when they were drawn
};

}  // namespace host

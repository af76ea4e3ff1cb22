/*
 * Serves the running program's video, key and output calls, switching between a text screen it
 * writes itself and a picture drawn through the link. In text mode present_text writes changed
 * cells straight to the terminal. In graphics mode present publishes frames to the link, pump
 * decodes raw key bytes and write_stdout holds its text. set_mode hands the screen over between
 * the two, and after the run detach and then finish_output put the remaining text on the
 * terminal's own screen.
 */
#include "host/terminal_video/terminal_host.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>
#include <algorithm>

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "host/terminal/console_output.h"
#include "host/terminal/notes.h"
#include "pc/machine.h"
#include "pc/text_rows.h"

namespace host {

TerminalHost::TerminalHost(TerminalLink& link, pc::Clock& clock, int console_fd, int keys_fd)
    : link_(link), clock_(clock), terminal_(console_fd), keys_fd_(keys_fd) {
    // Only for a separate descriptor; when both are the same, terminal_ is the one object made for
    // it.
    if (keys_fd_ != console_fd) keys_raw_.emplace(keys_fd_);
}

uint64_t TerminalHost::now_ns() const {
    // Key timing is the user's, not the machine's (which may run unpaced).
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

namespace {

// Enters the alternate screen, hides the cursor, resets colours and clears. kLeaveText undoes
// this, and leaving brings the former screen back.
constexpr const char* kEnterText = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J";
constexpr const char* kLeaveText = "\x1b[0m\x1b[?25h\x1b[?1049l";

// The picture's bytes, as the drawing thread writes its own: a terminal that
// is gone ends the program by its own input.
void write_terminal(std::string_view text) {
    // write may take only part of the text, so the rest is offered again until none is left or an
    // error ends it.
    while (!text.empty()) {
        const ssize_t n = write(STDOUT_FILENO, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<size_t>(n));
    }
}

// The terminal's size in cells; 80 × 25 when it does not say.
void terminal_cells(int& columns, int& rows) {
    winsize size{};
    const bool known = ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0;
    columns = known ? size.ws_col : 80;
    rows = known ? size.ws_row : 25;
}

}  // namespace

void TerminalHost::present_text(const pc::TextFrame& frame) {
    if (mode_ != pc::VideoMode::Text || frame.cells == nullptr) return;
    std::string bytes;
    if (!text_screen_up_) {
        bytes = kEnterText;
        text_cells_.forget();
        text_screen_up_ = true;
        // Zero marks a screen just entered: the size test below then succeeds, but the clear is
        // skipped because kEnterText has already done it.
        text_columns_ = text_rows_ = 0;
    }
    int columns = 80, rows = 25;
    terminal_cells(columns, rows);
    if (columns != text_columns_ || rows != text_rows_) {  // resized: drawn anew
        if (text_columns_ != 0) bytes += "\x1b[0m\x1b[2J";
        text_cells_.forget();
        text_columns_ = columns;
        text_rows_ = rows;
    }
    bytes += text_cells_.draw(frame.cells, columns, rows);
    write_terminal(bytes);
}

void TerminalHost::leave_text_screen() {
    if (!text_screen_up_) return;
    text_screen_up_ = false;
    write_terminal(kLeaveText);
}

bool TerminalHost::set_mode(pc::VideoMode mode, std::string& why) {
    if (mode == mode_) return true;
    if (mode == pc::VideoMode::Graphics) {
        if (isatty(STDOUT_FILENO) != 1) {
            why = "standard output is not a terminal";
            return false;
        }
        // The text screen must be left before show_picture, which lets the drawing thread take
        // over the terminal and waits until it has switched.
        leave_text_screen();
        std::fflush(stdout);
        link_.show_picture(true);
    } else {
        link_.show_picture(false);
    }
    mode_ = mode;
    // Without this, a first frame equal to the last one of an earlier picture would count as
    // unchanged and never be published.
    shown_.forget();
    return true;
}

void TerminalHost::present(const pc::Frame& frame) {
    if (mode_ != pc::VideoMode::Graphics) return;
    if (!shown_.keep_if_changed(frame)) return;
    link_.publish(frame);
}

void TerminalHost::pump(pc::InputSink& sink) {
    if (mode_ == pc::VideoMode::Text) {
        terminal_.pump(sink);
        return;
    }
    const uint64_t now = now_ns();
    uint8_t bytes[256];
    pollfd p{keys_fd_, POLLIN, 0};
    // A zero timeout keeps pump from blocking. A hangup also goes on to read, whose result of 0 is
    // what reveals the end.
    if (!keys_ended_ && poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        const ssize_t got = read(keys_fd_, bytes, sizeof bytes);
        if (got > 0) {
            // The terminal's answers to the drawing thread are not keys.
            const size_t n = link_.take_replies(bytes, static_cast<size_t>(got));
            if (n > 0) keys_.feed(bytes, static_cast<int>(n), now, sink);
        } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            // The terminal hung up: no key will ever come, so nothing could
            // end the program. Told of it as a controlling terminal's process is.
            keys_ended_ = true;
            kill(getpid(), SIGHUP);
        }
    }
    // Runs even when nothing was read, since a lone Esc becomes a key by time alone. It follows
    // feed so that bytes just read can still complete a sequence.
    keys_.tick(now, sink);
}

void TerminalHost::wait_input(uint64_t timeout_ns) {
    if (mode_ == pc::VideoMode::Text) {
        terminal_.wait(timeout_ns);
        return;
    }
    // Wakes in time for tick to settle a pending Esc, even if the caller would wait longer.
    if (const uint64_t esc = keys_.deadline_ns(); esc != 0) {
        const uint64_t now = now_ns();
        timeout_ns = std::min(timeout_ns, esc > now ? esc - now : 0);
    }
    if (keys_ended_) return;
    pollfd p{keys_fd_, POLLIN, 0};
    // Rounded up, so 1,200,000 ns waits 2 ms and does not wake just before the deadline.
    const uint64_t ms = (timeout_ns + 999'999) / 1'000'000;
    poll(&p, 1, static_cast<int>(ms > 60'000 ? 60'000 : ms));
}

void TerminalHost::write_stdout(std::string_view text) {
    // In text mode the text screen shows it, in its cells.
    if (!text.empty() && mode_ == pc::VideoMode::Graphics) held_.append(text);
}

void TerminalHost::detach() {
    // Copies the text screen while the machine can still be reached; finish_output prints it
    // later.
    if (machine_ != nullptr && mode_ == pc::VideoMode::Text) {
        last_text_.emplace();
        std::memcpy(last_text_->data(),
                    machine_->memory().data() + pc::linear_address(pc::VideoText::kTextSegment, 0),
                    last_text_->size());
    }
    machine_ = nullptr;
}

void TerminalHost::write_diagnostic(std::string_view text) {
    note(text);  // the machine's "pc: ..." lines, as the program's own
}

void TerminalHost::finish_output() {
    // Has to come first: lines written to the alternate screen would vanish with it.
    leave_text_screen();
    if (last_text_) {
        std::string lines;
        // Drops blank rows from the bottom only; blank rows between lines of text are kept.
        int rows = pc::kTextRows;
        while (rows > 0 && pc::text_row_utf8(last_text_->data(), rows - 1).empty()) --rows;
        for (int row = 0; row < rows; ++row)
            lines +=
                pc::text_row_utf8(last_text_->data(), row) + "\n";  // the terminal cooked again
        last_text_.reset();
        write_console(lines);
    }
    mode_ = pc::VideoMode::Text;
    // exchange empties held_, as the reset above empties last_text_, so a second call prints
    // neither again.
    if (!held_.empty()) write_console(std::exchange(held_, {}));
    end_console_line();
}

}  // namespace host

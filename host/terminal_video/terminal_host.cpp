/*
 * Switches the machine between console text and the drawn picture, and routes its frames, keys and
 * output to suit. In graphics mode frames go to the link, key bytes pass through the link's reply
 * filter before they reach the key parser, and printed text collects in held_. Leaving graphics
 * mode, or finish_output(), prints that text.
 */
#include "host/terminal_video/terminal_host.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>
#include <algorithm>

#include <poll.h>
#include <unistd.h>

namespace pc {

TerminalHost::TerminalHost(TerminalLink& link, Clock& clock) : link_(link), clock_(clock) {}

uint64_t TerminalHost::now_ns() const {
    // Key timing is the user's, not the machine's (which may run unpaced).
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

bool TerminalHost::set_mode(VideoMode mode, std::string& why) {
    if (mode == mode_) return true;
    if (mode == VideoMode::Graphics) {
        if (isatty(STDOUT_FILENO) != 1) {
            why = "standard output is not a terminal";
            return false;
        }
        // Buffered text has to leave before the drawing thread starts writing to the same output.
        std::fflush(stdout);
        link_.show_picture(true);
    } else {
        link_.show_picture(false);
        // The mode changes before the held text is written, since write_stdout() would otherwise
        // put it back into held_.
        mode_ = mode;
        if (!held_.empty()) write_stdout(std::exchange(held_, {}));
    }
    mode_ = mode;
    // The link drops any waiting frame on a switch, so the next one must be published even if it
    // equals the last.
    shown_.forget();
    return true;
}

void TerminalHost::present(const Frame& frame) {
    if (mode_ != VideoMode::Graphics) return;
    if (!shown_.keep_if_changed(frame)) return;
    link_.publish(frame);
}

void TerminalHost::pump(InputSink& sink) {
    if (mode_ == VideoMode::Text) {
        terminal_.pump(sink);
        return;
    }
    const uint64_t now = now_ns();
    uint8_t bytes[256];
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (!keys_ended_ && poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
        if (got > 0) {
            // The terminal's answers to the drawing thread are not keys.
            const size_t n = link_.take_replies(bytes, static_cast<size_t>(got));
            if (n > 0) keys_.feed(bytes, static_cast<int>(n), now, sink);
        } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            keys_ended_ = true;  // end of input, hang-up: no key will come
        }
    }
    // Runs after feed(), so bytes that arrived late can still complete a sequence before its Esc
    // is taken for a key. It also runs once input has ended, to release a pending Esc.
    keys_.tick(now, sink);
}

void TerminalHost::wait_input(uint64_t timeout_ns) {
    if (mode_ == VideoMode::Text) {
        terminal_.wait(timeout_ns);
        return;
    }
    // The wait must not outlast a pending Esc: with its deadline 30 ms away, a 100 ms wait becomes
    // 30 ms.
    if (const uint64_t esc = keys_.deadline_ns(); esc != 0) {
        const uint64_t now = now_ns();
        timeout_ns = std::min(timeout_ns, esc > now ? esc - now : 0);
    }
    if (keys_ended_) return;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    // Rounded up, so that 1 ns waits 1 ms instead of returning at once. Waits are capped at a
    // minute, so a return does not mean a key came.
    const uint64_t ms = (timeout_ns + 999'999) / 1'000'000;
    poll(&p, 1, static_cast<int>(ms > 60'000 ? 60'000 : ms));
}

void TerminalHost::write_stdout(std::string_view text) {
    if (text.empty()) return;
    if (mode_ == VideoMode::Graphics) {
        held_.append(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    line_open_ = text.back() != '\n';
}

void TerminalHost::write_diagnostic(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void TerminalHost::finish_output() {
    // Set directly, since set_mode() would ask the drawing thread for a switch.
    mode_ = VideoMode::Text;
    if (!held_.empty()) write_stdout(std::exchange(held_, {}));
    if (line_open_) write_stdout("\n");
}

}  // namespace pc

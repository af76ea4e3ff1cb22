#include "host/terminal_video/terminal_screen.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <sys/ioctl.h>
#include <unistd.h>

#include "host/terminal/raw_terminal.h"

namespace pc {

namespace {

// Alternate screen, cursor hidden, cleared; and back. A signal may give the
// terminal back in the middle of a frame's sequence: CAN ends any sequence
// (an image's too) before the terminal reads ours.
constexpr const char* kEnter = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J";
constexpr const char* kLeave = "\x18\x1b[0m\x1b[?25h\x1b[?1049l";
constexpr int kPollMs = 50;  // how soon a resize is seen with no frame to draw

std::atomic<bool> g_resized{false};

void on_resize(int) {
    g_resized.store(true, std::memory_order_relaxed);
}

void write_out(std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(STDOUT_FILENO, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the terminal is gone; the program ends by its own input
        text.remove_prefix(static_cast<size_t>(n));
    }
}

TerminalSize terminal_size() {
    TerminalSize size;
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        size.cols = ws.ws_col;
        size.rows = ws.ws_row;
        size.width_px = ws.ws_xpixel;
        size.height_px = ws.ws_ypixel;
    }
    return size;
}

}  // namespace

TerminalScreen::TerminalScreen(TerminalLink& link, const TerminalCaps& caps)
    : link_(link), picture_(caps), rgb_(size_t{320} * 200 * 3) {
    struct sigaction action {};
    action.sa_handler = on_resize;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &action, nullptr);
}

TerminalScreen::~TerminalScreen() {
    leave();
    signal(SIGWINCH, SIG_DFL);
}

void TerminalScreen::run() {
    for (;;) {
        const TerminalLink::Work work = link_.wait(kPollMs);
        if (work.show_changed) {
            if (work.shown) {
                enter();
            } else {
                leave();
            }
            link_.screen_switched();
        }
        if (work.ended) break;
        if (!shown_) continue;
        bool again = g_resized.exchange(false, std::memory_order_relaxed);
        if (terminal_resumes() != resumes_) {
            resumes_ = terminal_resumes();
            again = true;
        }
        if (work.frame) link_.take(frame_);
        if (work.frame || again) draw(again);
    }
    leave();
}

void TerminalScreen::enter() {
    if (shown_) return;
    std::fflush(stdout);
    write_out(kEnter);
    set_terminal_screen(kEnter, kLeave);
    resumes_ = terminal_resumes();
    shown_ = true;
    last_.clear();
    placement_ = Placement{};
    g_resized.store(false);
}

void TerminalScreen::leave() {
    if (!shown_) return;
    set_terminal_screen(nullptr, nullptr);
    write_out(kLeave);
    shown_ = false;
}

void TerminalScreen::draw(bool again) {
    const Placement where = place_picture(terminal_size(), picture_.caps().pixels);
    if (!(where == placement_)) again = true;
    if (again) {
        placement_ = where;
        write_out("\x1b[0m\x1b[2J");
        last_.clear();
    }
    uint8_t* out = rgb_.data();
    for (const uint8_t index : frame_.pixels) {
        const DacColor c = frame_.dac[index & frame_.pixel_mask];
        *out++ = expand_6_to_8(c.r);
        *out++ = expand_6_to_8(c.g);
        *out++ = expand_6_to_8(c.b);
    }
    const std::string& drawing = picture_.draw(rgb_.data(), placement_);
    if (drawing == last_) return;
    write_out(drawing);
    last_ = drawing;
}

}  // namespace pc

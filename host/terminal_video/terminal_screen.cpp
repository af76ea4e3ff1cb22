#include "host/terminal_video/terminal_screen.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "host/terminal/raw_terminal.h"

namespace host {

namespace {

// Alternate screen, cursor hidden, cleared; and back. A signal may give the
// terminal back in the middle of a frame's sequence: CAN ends any sequence
// (an image's too) before the terminal reads ours.
constexpr const char* kEnter = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J";
constexpr const char* kLeave = "\x18\x1b[0m\x1b[?25h\x1b[?1049l";
constexpr int kPollMs = 50;  // how soon a resize is seen with no frame to draw
// What may be in flight: this long at the link's measured speed, at least the minimum.
constexpr double kInFlightSeconds = 0.25;
constexpr size_t kMinBudget = 512, kMaxBudget = size_t{16} << 20;
// A terminal that has not answered this soon is taken not to answer at all;
// one that has answered before is asked again after the longer wait.
constexpr uint64_t kFirstAnswerNs = 2'000'000'000, kAnswerNs = 3'000'000'000;
// Below these speeds colours fall back to shorter sequences.
constexpr double k256ColoursBelow = 1e6, k16ColoursBelow = 30e3;

uint64_t now_ns() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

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
    : link_(link), picture_(caps), colours_(caps.colours), rgb_(size_t{320} * 200 * 3) {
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
        const uint64_t now = now_ns();
        for (int i = 0; i < work.replies; ++i) answered(now);
        if (work.frame) {
            link_.take(frame_);
            blocks_frame_new_ = true;
            pending_ = true;
        }
        if (again) pending_ = true;
        if (pending_ && (again || may_send(now))) draw(again);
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

void TerminalScreen::answered(uint64_t now) {
    if (!asked_) return;
    asked_ = false;
    answers_ = true;
    const double seconds = std::max(1e-4, static_cast<double>(now - asked_at_ns_) * 1e-9);
    // A quick answer says little of the link's speed, only that it took the
    // batch: the budget doubles. A slow one measures it.
    if (seconds < kInFlightSeconds / 2) {
        if (asked_bytes_ >= budget_) budget_ = std::min(budget_ * 2, kMaxBudget);
        return;
    }
    const double bytes_per_s = static_cast<double>(asked_bytes_) / seconds;
    budget_ =
        std::clamp(static_cast<size_t>(bytes_per_s * kInFlightSeconds), kMinBudget, kMaxBudget);
    // Only ever fewer colours: a picture that changes its colours back and
    // forth would cost more than either.
    if (colours_ == TerminalColours::Direct && bytes_per_s < k256ColoursBelow)
        colours_ = TerminalColours::Indexed256;
    if (colours_ != TerminalColours::Indexed16 && bytes_per_s < k16ColoursBelow)
        colours_ = TerminalColours::Indexed16;
}

bool TerminalScreen::may_send(uint64_t now) {
    if (!flow_ || !asked_) return true;
    if (now - asked_at_ns_ < (answers_ ? kAnswerNs : kFirstAnswerNs)) return false;
    asked_ = false;  // lost, or a terminal that does not answer
    if (!answers_) flow_ = false;
    budget_ = kMinBudget;
    return true;
}

void TerminalScreen::wait_for_last_answer() {
    // The answer to a question still in flight would reach the console as
    // typed text: it is read here, with whatever comes with it, for a moment.
    if (!asked_ || !answers_) return;
    const uint64_t deadline = now_ns() + static_cast<uint64_t>(kInFlightSeconds * 4e9);
    std::string seen;
    while (now_ns() < deadline && seen.find(kDrainedAnswer) == std::string::npos) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        char bytes[256];
        const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
        if (n <= 0) break;
        seen.append(bytes, static_cast<size_t>(n));
    }
    asked_ = false;
}

void TerminalScreen::leave() {
    if (!shown_) return;
    wait_for_last_answer();
    set_terminal_screen(nullptr, nullptr);
    write_out(kLeave);
    shown_ = false;
}

void TerminalScreen::draw_blocks(bool again) {
    const Placement where = place_picture(terminal_size(), TerminalPixels::Blocks);
    if (!(where == placement_) || blocks_.colours() != colours_) again = true;
    batch_.assign("\x1b[?2026h");
    if (again) {
        placement_ = where;
        batch_ += "\x1b[0m\x1b[2J";
        blocks_.configure(where, colours_);
        blocks_.forget_shown();
        blocks_frame_new_ = true;
    }
    if (blocks_frame_new_) {
        blocks_.set_frame(frame_.pixels, frame_.dac, frame_.pixel_mask);
        blocks_frame_new_ = false;
    }
    const size_t before = batch_.size();
    const bool complete = blocks_.write_changes(flow_ ? budget_ : SIZE_MAX, batch_);
    pending_ = !complete;
    // write_changes() always resets the colours: 8 bytes when no cell changed.
    if (!again && batch_.size() - before <= 8) return;
    batch_ += "\x1b[?2026l";
    if (flow_) {
        batch_ += kDrainedQuestion;
        asked_ = true;
        asked_at_ns_ = now_ns();
        asked_bytes_ = batch_.size() - 8 - sizeof kDrainedQuestion;  // the cells' part
    }
    write_out(batch_);
}

void TerminalScreen::draw(bool again) {
    if (picture_.caps().pixels == TerminalPixels::Blocks) {
        draw_blocks(again);
        return;
    }
    pending_ = false;
    const Placement where = place_picture(terminal_size(), picture_.caps().pixels);
    if (!(where == placement_)) again = true;
    if (again) {
        placement_ = where;
        write_out("\x1b[0m\x1b[2J");
        last_.clear();
    }
    uint8_t* out = rgb_.data();
    for (const uint8_t index : frame_.pixels) {
        const pc::DacColor c = frame_.dac[index & frame_.pixel_mask];
        *out++ = pc::expand_6_to_8(c.r);
        *out++ = pc::expand_6_to_8(c.g);
        *out++ = pc::expand_6_to_8(c.b);
    }
    const std::string& drawing = picture_.draw(rgb_.data(), placement_);
    if (drawing == last_) return;
    write_out(drawing);
    last_ = drawing;
}

}  // namespace host

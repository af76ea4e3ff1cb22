#include "host/terminal/raw_terminal.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <termios.h>
#include <unistd.h>

namespace host {

namespace {

// Read by signal handlers: plain data, set before raw mode is entered.
int g_fd = -1;
termios g_saved{};
termios g_raw{};
volatile sig_atomic_t g_held = 0;
bool g_atexit_registered = false;
// Output that takes the screen over and gives it back (set_terminal_screen).
const char* volatile g_screen_enter = nullptr;
const char* volatile g_screen_leave = nullptr;
volatile sig_atomic_t g_resumes = 0;

void write_all(const char* text) {
    if (text == nullptr) return;
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = write(STDOUT_FILENO, text, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        left -= static_cast<size_t>(n);
    }
}

void restore_at_exit() {
    restore_terminal_now();
    g_held = 0;
}

}  // namespace

RawTerminal::RawTerminal(int fd) {
    if (g_held || !isatty(fd)) return;
    termios saved{};
    if (tcgetattr(fd, &saved) != 0) return;
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;  // reads never block; poll() does the waiting
    raw.c_cc[VTIME] = 0;

    g_fd = fd;
    g_saved = saved;
    g_raw = raw;
    if (!g_atexit_registered) g_atexit_registered = std::atexit(restore_at_exit) == 0;
    g_held = 1;
    if (tcsetattr(fd, TCSANOW, &raw) != 0) {
        g_held = 0;
        return;
    }
    active_ = true;
}

RawTerminal::~RawTerminal() {
    if (!active_) return;
    restore_terminal_now();
    g_held = 0;
}

void restore_terminal_now() {
    if (!g_held) return;
    const int saved_errno = errno;
    // Line mode first: whoever sees the screen given back finds the terminal cooked.
    tcsetattr(g_fd, TCSANOW, &g_saved);
    write_all(g_screen_leave);
    errno = saved_errno;
}

void reenter_terminal_now() {
    if (!g_held) return;
    const int saved_errno = errno;
    tcsetattr(g_fd, TCSANOW, &g_raw);
    write_all(g_screen_enter);
    g_resumes = g_resumes + 1;
    errno = saved_errno;
}

void set_terminal_screen(const char* enter, const char* leave) {
    g_screen_enter = enter;
    g_screen_leave = leave;
}

int terminal_resumes() {
    return g_resumes;
}

}  // namespace host

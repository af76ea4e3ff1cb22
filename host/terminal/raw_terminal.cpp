#include "host/terminal/raw_terminal.h"

#include <csignal>
#include <cstdlib>
#include <iterator>

#include <termios.h>
#include <unistd.h>

namespace pc {

namespace {

// Signals whose default action ends the process.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// Read by the signal handler: plain data, set before the handlers go in.
int g_fd = -1;
termios g_saved{};
volatile sig_atomic_t g_held = 0;
struct sigaction g_previous[std::size(kSignals)];
bool g_atexit_registered = false;

void restore() {
    if (g_held) tcsetattr(g_fd, TCSANOW, &g_saved);
}

void restore_at_exit() {
    restore();
    g_held = 0;
}

void restore_and_reraise(int sig) {
    // Only async-signal-safe calls. SA_RESETHAND has put the default action
    // back and SA_NODEFER lets raise() deliver it at once.
    restore();
    raise(sig);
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
    if (!g_atexit_registered) g_atexit_registered = std::atexit(restore_at_exit) == 0;
    struct sigaction action {};
    action.sa_handler = restore_and_reraise;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &g_previous[i]);
    g_held = 1;
    if (tcsetattr(fd, TCSANOW, &raw) != 0) {
        g_held = 0;
        for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
        return;
    }
    active_ = true;
}

RawTerminal::~RawTerminal() {
    if (!active_) return;
    restore();
    g_held = 0;
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
}

}  // namespace pc

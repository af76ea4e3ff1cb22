#include "host/terminal/raw_terminal.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include <termios.h>
#include <unistd.h>

namespace pc {

namespace {

// Signals whose default action ends the process, and the stop and continue
// of job control: the terminal is the shell's while the program is stopped.
constexpr int kSignals[] = {SIGINT,    SIGTERM,   SIGHUP,  SIGQUIT, SIGSEGV, SIGABRT, SIGBUS,
                            SIGFPE,    SIGILL,    SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU,
                            SIGXFSZ,   SIGVTALRM, SIGPROF, SIGTRAP, SIGSYS,  SIGIO,
#ifdef SIGSTKFLT
                            SIGSTKFLT,
#endif
#ifdef SIGPWR
                            SIGPWR,
#endif
                            SIGTSTP,   SIGCONT};

// Read by the signal handler: plain data, set before the handlers go in.
int g_fd = -1;
termios g_saved{};
termios g_raw{};
volatile sig_atomic_t g_held = 0;
struct sigaction g_action {};
volatile sig_atomic_t g_requests = 0;   // take_interrupts_as_requests() was called
volatile sig_atomic_t g_requested = 0;  // the signal that asked to stop
struct sigaction g_previous[std::size(kSignals)];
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

void restore() {
    if (!g_held) return;
    write_all(g_screen_leave);
    tcsetattr(g_fd, TCSANOW, &g_saved);
}

void restore_at_exit() {
    restore();
    g_held = 0;
}

void reenter_raw() {
    if (!g_held) return;
    tcsetattr(g_fd, TCSANOW, &g_raw);
    write_all(g_screen_enter);
    g_resumes = g_resumes + 1;
}

void on_signal(int sig) {
    // Only async-signal-safe calls, and errno as it was.
    const int saved_errno = errno;
    if (sig == SIGTSTP) {
        // Ctrl+Z: the shell gets its terminal back, then we stop; `fg` goes on here.
        restore();
        raise(SIGSTOP);
        reenter_raw();
    } else if (sig == SIGCONT) {
        reenter_raw();  // stopped some other way, and continued
    } else if (g_requests && g_requested == 0 &&
               (sig == SIGINT || sig == SIGTERM || sig == SIGHUP)) {
        g_requested = sig;  // the host ends the program
        sigaction(sig, &g_action,
                  nullptr);  // SA_RESETHAND took us off: the next one restores and ends
    } else {
        // The default action was put back by SA_RESETHAND; SA_NODEFER lets
        // raise() deliver it at once.
        restore();
        signal(sig, SIG_DFL);
        raise(sig);
    }
    errno = saved_errno;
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
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        const bool job_control = kSignals[i] == SIGTSTP || kSignals[i] == SIGCONT;
        action.sa_flags = job_control ? SA_RESTART : SA_RESETHAND | SA_NODEFER;
        if (!job_control) g_action = action;
        sigaction(kSignals[i], &action, &g_previous[i]);
    }
    g_held = 1;
    if (tcsetattr(fd, TCSANOW, &raw) != 0) {
        g_held = 0;
        for (size_t i = 0; i < std::size(kSignals); ++i)
            sigaction(kSignals[i], &g_previous[i], nullptr);
        return;
    }
    active_ = true;
}

void restore_terminal_now() {
    restore();
}

void take_interrupts_as_requests() {
    g_requests = 1;
    if (g_held) return;  // the raw terminal's handlers are in and take them
    // No terminal held: the same handler, for these three alone.
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    g_action = action;
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
}

int interrupt_requested() {
    return g_requested;
}

void set_terminal_screen(const char* enter, const char* leave) {
    g_screen_enter = enter;
    g_screen_leave = leave;
}

int terminal_resumes() {
    return g_resumes;
}

RawTerminal::~RawTerminal() {
    if (!active_) return;
    restore();
    g_held = 0;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &g_previous[i], nullptr);
}

}  // namespace pc

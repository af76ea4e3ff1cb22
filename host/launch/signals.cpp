#include "host/launch/signals.h"

#include <cerrno>
#include <csignal>
#include <iterator>

#include "host/terminal/raw_terminal.h"

namespace host {

namespace {

// Signals whose default action ends the process: restore the terminal, then let it.
constexpr int kFatal[] = {SIGQUIT,   SIGSEGV, SIGABRT,   SIGBUS,  SIGFPE,  SIGILL, SIGALRM, SIGUSR1,
                          SIGUSR2,   SIGXCPU, SIGVTALRM, SIGPROF, SIGTRAP, SIGSYS, SIGIO,
#ifdef SIGSTKFLT
                          SIGSTKFLT,
#endif
#ifdef SIGPWR
                          SIGPWR
#endif
};
constexpr int kStop[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t g_stop = 0;

[[noreturn]] void die_by(int sig) {
    restore_terminal_now();
    signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);  // a signal whose default is to be ignored: end all the same
}

extern "C" void on_stop(int sig) {
    if (g_stop != 0) die_by(sig);  // the second: at once
    g_stop = sig;
}

extern "C" void on_fatal(int sig) {
    die_by(sig);
}

extern "C" void on_job_control(int sig) {
    const int saved_errno = errno;
    if (sig == SIGTSTP) {
        // The shell gets its terminal back, then we stop; `fg` goes on here.
        restore_terminal_now();
        raise(SIGSTOP);
    }
    reenter_terminal_now();  // after SIGSTOP returns, or continued after a stop from elsewhere
    errno = saved_errno;
}

void handle(int sig, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(sig, &action, nullptr);
}

}  // namespace

void install_signal_handlers() {
    for (const int sig : kStop) handle(sig, on_stop, SA_RESTART | SA_NODEFER);
    for (const int sig : kFatal) handle(sig, on_fatal, SA_RESETHAND | SA_NODEFER);
    handle(SIGTSTP, on_job_control, SA_RESTART);
    handle(SIGCONT, on_job_control, SA_RESTART);
    handle(SIGPIPE, SIG_IGN, 0);
    // A file past the size limit (ulimit -f) fails with EFBIG where it is
    // written, so the writer names it, instead of the process dying unsaid.
    handle(SIGXFSZ, SIG_IGN, 0);
}

int stop_signal() {
    return g_stop;
}

void note_stop_signal(int sig) {
    if (g_stop == 0) g_stop = sig;
}

void end_by_signal() {
    const int sig = g_stop;
    if (sig != 0) die_by(sig);
}

}  // namespace host

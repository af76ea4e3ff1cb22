// The terminal comes back however the process ends: each case runs in a child
// that holds the pty in raw mode and is then ended; the parent looks at the pty.
#include "host/terminal/terminal_input.h"

#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace pc {
namespace {

// No signal has the number 0, so it can share the parameter with the real signal numbers.
constexpr int kExitCase = 0;  // std::exit instead of a signal

class TerminalRestore : public ::testing::TestWithParam<int> {};

// Parent and child share the pty across the fork. The parent keeps the slave open throughout, so
// it can read the settings before, during and after the child's life.
TEST_P(TerminalRestore, TerminalIsRestoredAndTheDefaultActionRuns) {
    const int sig = GetParam();
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios before{};
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Several of these signals dump core by default; a limit of zero keeps the runs from
        // leaving core files behind.
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        TerminalInput input(slave);
        const char raw = input.is_terminal() ? 'r' : '?';
        // Sent only once the TerminalInput exists, so the parent's signal cannot arrive before the
        // terminal is raw.
        if (write(ready[1], &raw, 1) != 1) _exit(10);
        if (sig == kExitCase) std::exit(3);  // skips the destructor, as the machine's exit does
        for (;;) pause();
    }
    // With the parent's copy closed, a child that dies early leaves the pipe without a writer. The
    // read below then returns 0 and the test fails instead of waiting.
    close(ready[1]);
    pollfd p{ready[0], POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 5000), 1) << "child never reported";
    char raw = 0;
    ASSERT_EQ(read(ready[0], &raw, 1), 1);
    close(ready[0]);
    // In the exit case the child may already have ended and restored the terminal, so the raw
    // state cannot be checked reliably.
    if (sig != kExitCase) {
        termios during{};
        ASSERT_EQ(tcgetattr(slave, &during), 0);
        EXPECT_FALSE(during.c_lflag & ICANON);
        EXPECT_FALSE(during.c_lflag & ECHO);
        kill(child, sig);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (sig == kExitCase) {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 3);
    } else {
        // Restoring the terminal must not hide how the process ended: a handler that merely called
        // exit would show up here as a normal exit.
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), sig) << "the default action ran";
    }
    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
    close(master);
    close(slave);
}

INSTANTIATE_TEST_SUITE_P(EndsOfAProcess, TerminalRestore,
                         ::testing::Values(kExitCase, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                           SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGPIPE, SIGALRM,
                                           SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
                                           SIGTRAP, SIGSYS),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Gives names such as INT for SIGINT, so a failing case shows which
                             // signal it was.
                             return info.param == kExitCase ? std::string("exit")
                                                            : std::string(sigabbrev_np(info.param));
                         });

// Both bits have to be clear; line mode or echo alone already makes this false.
bool raw(int fd) {
    termios t{};
    tcgetattr(fd, &t);
    return (t.c_lflag & (ICANON | ECHO)) == 0;
}

// Waits (up to 5 s) until the child is stopped or continued, as waitpid reports it.
bool wait_for(pid_t child, bool stopped) {
    int status = 0;
    // Without these flags waitpid reports only a child that has ended. It can still return for an
    // ending, so the status is checked as well.
    const int flags = stopped ? WUNTRACED : WCONTINUED;
    return waitpid(child, &status, flags) == child &&
           (stopped ? WIFSTOPPED(status) : WIFCONTINUED(status));
}

TEST(TerminalJobControl, CtrlZGivesTheShellItsTerminalAndFgTakesItBack) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TerminalInput input(slave);
        // The read in the parent waits for this byte, so SIGTSTP is sent only after the terminal
        // has been made raw.
        if (write(ready[1], "r", 1) != 1) _exit(10);
        for (;;) pause();
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_TRUE(raw(slave));
    kill(child, SIGTSTP);
    ASSERT_TRUE(wait_for(child, true));
    // Checked only after the stop has been reported, since the settings must be back before the
    // child stops running.
    EXPECT_FALSE(raw(slave)) << "stopped with the terminal raw";
    kill(child, SIGCONT);
    ASSERT_TRUE(wait_for(child, false));
    bool raw_again = false;
    // Up to 500 tries about 1 ms apart, so roughly half a second before the test gives up.
    for (int i = 0; i < 500 && !(raw_again = raw(slave)); ++i)
        usleep(1000);  // the handler runs after the continue
    EXPECT_TRUE(raw_again) << "continued in line mode";
    // The child pauses forever, so it has to be killed; waitpid then collects it so that no zombie
    // remains.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    close(master);
    close(slave);
}

}  // namespace
}  // namespace pc

// The signal convention and the terminal: each case runs in a child that
// installs the program's handlers and holds a pty in raw mode, and is then
// ended; the parent looks at how it ended and at the pty.
#include "host/launch/signals.h"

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

namespace host {
namespace {

constexpr int kExitCase = 0;  // std::exit instead of a signal

bool asks_to_stop(int sig) {
    return sig == SIGINT || sig == SIGTERM || sig == SIGHUP;
}

class TerminalRestore : public ::testing::TestWithParam<int> {};

// A signal that asks to stop is taken when the program next looks (here: at
// once), then the process ends by it; any other ends it by its default action.
// Either way the terminal is as it was.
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
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        install_signal_handlers();
        TerminalInput input(slave);
        const char raw = input.is_terminal() ? 'r' : '?';
        if (write(ready[1], &raw, 1) != 1) _exit(10);
        if (sig == kExitCase) std::exit(3);  // skips the destructor, as the machine's exit does
        while (stop_signal() == 0) pause();
        if (!asks_to_stop(sig)) _exit(11);  // only these three are requests
        end_by_signal();                    // after the files, as a program does
        _exit(12);
    }
    close(ready[1]);
    pollfd p{ready[0], POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 5000), 1) << "child never reported";
    char raw = 0;
    ASSERT_EQ(read(ready[0], &raw, 1), 1);
    close(ready[0]);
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
                                           SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGALRM, SIGUSR1,
                                           SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF, SIGTRAP, SIGSYS),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == kExitCase ? std::string("exit")
                                                            : std::string(sigabbrev_np(info.param));
                         });

// `body` in a child with the program's handlers in and a pty held raw;
// returns once the child holds it.
struct Child {
    int master = -1, slave = -1;
    pid_t pid = -1;
};

template <typename Body>
Child start_child(Body body) {
    Child c;
    EXPECT_EQ(openpty(&c.master, &c.slave, nullptr, nullptr, nullptr), 0);
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    c.pid = fork();
    if (c.pid == 0) {
        install_signal_handlers();
        TerminalInput input(c.slave);
        if (write(ready[1], "r", 1) != 1) _exit(10);
        body();
        _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    EXPECT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    return c;
}

bool cooked(int fd) {
    termios t{};
    tcgetattr(fd, &t);
    return (t.c_lflag & (ICANON | ECHO)) == (ICANON | ECHO);
}

TEST(StopSignals, ASecondCtrlCEndsAtOnceWithTheTerminalGivenBack) {
    // A program that is slow to stop: the first Ctrl+C is noted, the second ends it.
    // The child says when it has taken the first: two signals sent before it
    // runs would arrive as one, and the test would wait for ever.
    int noted[2];
    ASSERT_EQ(pipe(noted), 0);
    Child c = start_child([&noted] {
        while (stop_signal() == 0) pause();
        if (write(noted[1], "1", 1) != 1) _exit(23);
        for (;;) pause();
    });
    close(noted[1]);
    kill(c.pid, SIGINT);
    char byte = 0;
    pollfd p{noted[0], POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 10'000), 1) << "the first Ctrl+C was never taken";
    ASSERT_EQ(read(noted[0], &byte, 1), 1);
    close(noted[0]);
    int status = 0;
    EXPECT_EQ(waitpid(c.pid, &status, WNOHANG), 0) << "the first only asks";
    kill(c.pid, SIGINT);
    ASSERT_EQ(waitpid(c.pid, &status, 0), c.pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    EXPECT_TRUE(cooked(c.slave));
    close(c.master);
    close(c.slave);
}

TEST(StopSignals, AClosedPipeIsAnErrorWhereItIsWrittenThenEndsTheProcessBySigpipe) {
    Child c = start_child([] {
        int p[2];
        if (pipe(p) != 0) _exit(20);
        close(p[0]);
        if (write(p[1], "x", 1) != -1 || errno != EPIPE) _exit(21);  // not killed by the write
        note_stop_signal(SIGPIPE);
        end_by_signal();
        _exit(22);
    });
    int status = 0;
    ASSERT_EQ(waitpid(c.pid, &status, 0), c.pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGPIPE);
    EXPECT_TRUE(cooked(c.slave));
    close(c.master);
    close(c.slave);
}

// A file past the size limit fails where it is written (EFBIG), as a full
// disk does, so its writer can name it; the process is not killed unsaid.
TEST(StopSignals, AFilePastTheSizeLimitIsAWriteErrorNotAKill) {
    Child c = start_child([] {
        char path[] = "/tmp/signals-test-XXXXXX";
        const int fd = mkstemp(path);
        if (fd < 0) _exit(20);
        unlink(path);
        const rlimit limit{4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(21);
        char block[8192] = {};
        const ssize_t first = write(fd, block, sizeof block);  // short: up to the limit
        const ssize_t second = write(fd, block, sizeof block);
        _exit(first == 4096 && second == -1 && errno == EFBIG ? 0 : 22);
    });
    int status = 0;
    ASSERT_EQ(waitpid(c.pid, &status, 0), c.pid);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    close(c.master);
    close(c.slave);
}

bool raw(int fd) {
    termios t{};
    tcgetattr(fd, &t);
    return (t.c_lflag & (ICANON | ECHO)) == 0;
}

// Waits (up to 5 s) until the child is stopped or continued, as waitpid reports it.
bool wait_for(pid_t child, bool stopped) {
    int status = 0;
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
        install_signal_handlers();
        TerminalInput input(slave);
        if (write(ready[1], "r", 1) != 1) _exit(10);
        for (;;) pause();
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_TRUE(raw(slave));
    kill(child, SIGTSTP);
    ASSERT_TRUE(wait_for(child, true));
    EXPECT_FALSE(raw(slave)) << "stopped with the terminal raw";
    kill(child, SIGCONT);
    ASSERT_TRUE(wait_for(child, false));
    bool raw_again = false;
    for (int i = 0; i < 500 && !(raw_again = raw(slave)); ++i)
        usleep(1000);  // the handler runs after the continue
    EXPECT_TRUE(raw_again) << "continued in line mode";
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    close(master);
    close(slave);
}

}  // namespace
}  // namespace host

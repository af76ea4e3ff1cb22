// A piece of work killed outright half way: it runs in a child process and,
// with its objects alive, calls the function it is given; there the child is
// killed with SIGKILL, so no destructor, handler or exit code of ours runs,
// as after a user's kill -9 or a crash.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace testing_support {

using KilledHere = std::function<void()>;

// False when the child could not be started or ended without calling it.
inline bool kill_outright_in(const std::function<void(const KilledHere&)>& work) {
    int ready[2];
    if (::pipe(ready) != 0) return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return false;
    }
    if (child == 0) {
        ::close(ready[0]);
        work([&] {
            (void)!::write(ready[1], "r", 1);
            for (;;) ::pause();
        });
        ::_exit(1);
    }
    ::close(ready[1]);  // so that a child that ends without calling it ends the read
    char byte = 0;
    const bool reached = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return reached;
}

}  // namespace testing_support

/*
 * Builds the command line and the key script for replaying a run up to a refresh, then replaces
 * the process with itself. The script travels in a memory file whose descriptor number goes into
 * the command as a path.
 */
#include "host/launch/go_on_from.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pc/input_status.h"

namespace host {

std::vector<std::string> going_on_command(const std::vector<std::string>& args,
                                          const std::string& keys, uint64_t refresh) {
    std::vector<std::string> command;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Word 0 is the program's name and is kept whatever it says. A last --keys without a value
        // just ends the loop.
        if (i > 0 && (a == "--keys" || a == "--goto")) {
            ++i;  // and its value
            continue;
        }
        if (i > 0 && (a.rfind("--keys=", 0) == 0 || a.rfind("--goto=", 0) == 0 || a == "--paused" ||
                      a == "--check"))
            continue;
        command.push_back(a);
    }
    command.insert(command.end(), {"--keys", "@" + keys, "--goto", std::to_string(refresh)});
    return command;
}

bool go_on_from(const InputLog& log, uint64_t refresh, const std::vector<std::string>& args,
                std::string& why) {
    // For refresh 9 the limit is 10 * kFrameNs - 1, the last nanosecond before refresh 10.
    std::string script;
    // Everything up to the end of the refresh, where --goto pauses.
    if (!log.script_before((refresh + 1) * pc::RetraceTiming::kFrameNs - 1, script, why))
        return false;
    const int fd = memfd_create("run-so-far", 0);  // kept open across the exec
    if (fd < 0) {
        why = std::string("cannot keep the run's input: ") + std::strerror(errno);
        return false;
    }
    // write() may take part of the script or be interrupted by a signal, so it goes on from what
    // is done.
    for (size_t done = 0; done < script.size();) {
        const ssize_t n = ::write(fd, script.data() + done, script.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            why = std::string("cannot keep the run's input: ") + std::strerror(errno);
            ::close(fd);
            return false;
        }
        done += size_t(n);
    }
    std::vector<std::string> command =
        going_on_command(args, "/dev/fd/" + std::to_string(fd), refresh);
    // These pointers lead into the strings of `command`, which must stay unchanged until execv().
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    sigset_t none;  // the new program starts as any does, no signal held back
    // The signal mask survives an exec, so signals blocked here would stay blocked in the new
    // program.
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execv("/proc/self/exe", argv.data());
    // Reached only when execv() failed. errno is read before close() can change it.
    why = std::string("cannot start the program again: ") + std::strerror(errno);
    ::close(fd);
    return false;
}

}  // namespace host

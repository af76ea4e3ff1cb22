/*
 * Starts a program as a child process with the headless, key script and dump options added, sends
 * its output to a log, and waits for it to end. Success means exit status 0; otherwise `why` gets
 * the cause, with the last non-empty log line when the program itself failed.
 */
#include "tools/diff/headless_run.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace wave_diff {

namespace {

std::string last_line_of(const std::string& path) {
    std::ifstream in(path);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    return last;
}

}  // namespace

bool run_headless(const RunRequest& request, std::string& why) {
    std::vector<std::string> args = request.command;
    args.insert(args.end(), {"--headless", "--keys", request.keys, "--dump-state", "every 1",
                             request.dump_folder});
    std::vector<char*> argv;
    // The pointers lead into the strings of `args`, so `args` must not change or go away before
    // the spawn.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    // The close-on-exec flag keeps this descriptor out of the child; the copies made by dup2 on 1
    // and 2 do not carry it.
    const int log = open(request.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (log < 0) {
        why = "cannot write " + request.log + ": " + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, log, 1);
    posix_spawn_file_actions_adddup2(&actions, log, 2);
    pid_t pid = 0;
    // Returns the error number itself instead of setting errno, hence strerror(failed) below. A
    // name without a slash is looked up in PATH.
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(log);
    if (failed) {
        why = "cannot start " + request.command[0] + ": " + std::strerror(failed);
        return false;
    }
    int status = 0;
    // A signal can interrupt the wait while the child still runs, so EINTR means wait again.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) {
            why = "lost " + request.command[0] + ": " + std::strerror(errno);
            return false;
        }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    const std::string said = last_line_of(request.log);
    why = request.command[0] +
          (WIFEXITED(status) ? " exited with status " + std::to_string(WEXITSTATUS(status))
                             : " was killed by signal " + std::to_string(WTERMSIG(status))) +
          (said.empty() ? "" : " (" + said + ")");
    return false;
}

}  // namespace wave_diff

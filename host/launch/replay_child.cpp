/*
 * Plays an input log again in a child process and brings back either a machine snapshot or a
 * finished recording. replay_state and replay_recording turn the log into a key script and choose
 * the child's arguments; run_replay starts the child and waits for it. The script goes in through
 * a memory file, snapshot bytes come back through a pipe, and standard error lands in a second
 * memory file. Success is judged by the exit status, and on failure `why` gets the reason.
 */
#include "host/launch/replay_child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "host/capture/snapshot_wire.h"
#include "host/launch/exit_status.h"
#include "pc/input_status.h"

extern char** environ;

namespace host {

namespace {

// The child's descriptor numbers, next after the standard three, so everything from 5 up can be
// closed.
constexpr int kScriptFd = 3, kBackFd = 4;
constexpr int kLongestReplayMs = 60'000;

// Sole owner of a descriptor; a copy would close the same number twice. reset() leaves -1 behind,
// so the destructor doesn't close a number that may have been reused since.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    void reset() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

bool write_all(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// The last line of what the child said on standard error, without its name.
std::string last_line(int fd) {
    std::string text(4096, '\0');
    // SEEK_END gives the size. Only the last 4096 bytes are read: of 5000, those from 904 on.
    const off_t size = lseek(fd, 0, SEEK_END);
    const off_t from = size > off_t(text.size()) ? size - off_t(text.size()) : 0;
    const ssize_t n = pread(fd, text.data(), text.size(), from);
    text.resize(n > 0 ? size_t(n) : 0);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    text = text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
    // "wave_demo: no such key" becomes "no such key"; a colon 40 or more characters in is taken as
    // part of the message.
    if (const size_t colon = text.find(": "); colon != std::string::npos && colon < 40)
        text = text.substr(colon + 2);
    return text;
}

uint64_t now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return uint64_t(t.tv_sec) * 1000 + uint64_t(t.tv_nsec) / 1'000'000;
}

// Reads `fd` to its end, or until the child has run too long (false).
bool read_back(int fd, std::string* into, uint64_t deadline_ms) {
    char buffer[65536];
    for (;;) {
        const uint64_t now = now_ms();
        if (now >= deadline_ms) return false;
        pollfd p{fd, POLLIN, 0};
        // The wait is worked out anew on each turn, so neither signals nor a trickle of bytes
        // extend the deadline.
        const int ready = poll(&p, 1, int(deadline_ms - now));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return true;
        // Bytes that don't fit, or that nobody wants (`into` null), are still read: a full pipe
        // would block the child.
        if (into && into->size() + size_t(n) <= kMaxSnapshotBytes) into->append(buffer, size_t(n));
    }
}

}  // namespace

bool run_replay(const ReplayRun& run, std::string* handed_back, std::string& why) {
    Fd script(memfd_create("kept-input", MFD_CLOEXEC));
    // A file rather than a pipe: it takes whatever the child says with nobody reading meanwhile.
    Fd said(memfd_create("replay-said", MFD_CLOEXEC));
    int back[2] = {-1, -1};
    if (script.fd < 0 || said.fd < 0 || pipe2(back, O_CLOEXEC) != 0) {
        why = std::string("cannot start the replay: ") + std::strerror(errno);
        return false;
    }
    Fd back_read(back[0]), back_write(back[1]);
    if (!write_all(script.fd, run.script)) {
        why = std::string("cannot hand the replay its input: ") + std::strerror(errno);
        return false;
    }
    std::vector<std::string> words{run.program, "--headless", "--keys",
                                   "@/dev/fd/" + std::to_string(kScriptFd)};
    words.insert(words.end(), run.arguments.begin(), run.arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    // These point into `words`, which must not change or go away before posix_spawn has returned.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, said.fd, 2);
    // The copies made by dup2 stay open across exec, while the originals are close-on-exec. The
    // child opens /dev/fd/3 by path, which on Linux starts at offset 0, though write_all left this
    // one at the end.
    posix_spawn_file_actions_adddup2(&actions, script.fd, kScriptFd);
    posix_spawn_file_actions_adddup2(&actions, back_write.fd, kBackFd);
    posix_spawn_file_actions_addclosefrom_np(&actions, kBackFd + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);  // the machine's thread blocks some
    // Ignored signals would otherwise stay ignored across exec.
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t child = -1;
    const int failed =
        posix_spawn(&child, run.executable.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        // posix_spawn returns its error number instead of setting errno.
        why = std::string("cannot start the replay: ") + std::strerror(failed);
        return false;
    }
    // While this process holds a write end, the pipe never reports its end and read_back would run
    // to the deadline.
    back_write.reset();
    const bool in_time = read_back(back_read.fd, handed_back, now_ms() + kLongestReplayMs);
    if (!in_time) kill(child, SIGKILL);
    int status = 0;
    // Also done after a kill, so that no zombie is left.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!in_time) {
        why = "the replay took more than a minute";
        return false;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    why = last_line(said.fd);
    if (why.empty())
        why = WIFEXITED(status)
                  ? "the replay ended with status " + std::to_string(WEXITSTATUS(status))
                  : "the replay was killed by signal " + std::to_string(WTERMSIG(status));
    return false;
}

bool replay_state(const InputLog& log, const std::string& program, uint64_t refresh,
                  pc::MachineSnapshot& state, std::string& why, const std::string& executable) {
    ReplayRun run;
    run.program = program;
    run.executable = executable;
    // A refresh past the end of the run, so the script never plays out before it.
    if (!log.script_until((refresh + 2) * pc::RetraceTiming::kFrameNs, run.script, why))
        return false;
    // For refresh 10 the child gets `--goto 10 --state-fd 4` and a script reaching to 12 frame
    // times.
    run.arguments = {"--goto", std::to_string(refresh), "--state-fd", std::to_string(kBackFd)};
    std::string bytes;
    if (!run_replay(run, &bytes, why)) return false;
    if (!decode_snapshot(bytes, state, why)) return false;
    // The devices as the inspector shows them; no level: those samples are not replayed.
    state.sound_view = pc::describe_sound(state.sound, false);
    return true;
}

bool replay_recording(const InputLog& log, const std::string& program, uint64_t from,
                      uint64_t end_ns, const std::string& path, const VideoSize& size,
                      std::string& why) {
    ReplayRun run;
    run.program = program;
    // The script to end_ns, then `end`: the replay, and the recording, stop there.
    if (!log.script_until(end_ns, run.script, why)) return false;
    run.script += "end\n";
    run.arguments = {
        "--record",      path,
        "--record-from", std::to_string(from),
        "--record-size", std::to_string(size.width) + "x" + std::to_string(size.height)};
    // No snapshot is wanted; the pipe then serves only to notice, within the time limit, that the
    // child has closed its end.
    return run_replay(run, nullptr, why);
}

}  // namespace host

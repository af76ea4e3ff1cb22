/*
 * Makes the hidden file that output is written to beside its target, and clears away those that
 * ended processes left. Creation tries random names in the folder the target holds open, then sets
 * owner and mode; the clearing lists that folder and takes each name apart again, so both must
 * agree on the form of the name. The target must be resolved and still open, since all the folder
 * work goes through its descriptor.
 */
#include "host/files/temporary_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>

#include "host/files/file_notes.h"

namespace host::files {

namespace {

constexpr size_t kMaxLeafInTemporary = 200;
constexpr size_t kRandomLetters = 6;

// With a pid of ten digits the longest name is 1 + 200 + 1 + 10 + 1 + 6 = 219 bytes, under the 255
// of NAME_MAX.
std::string prefix_of(const std::string& leaf) {
    std::string prefix(1, '.');
    prefix.append(leaf, 0, kMaxLeafInTemporary).push_back('.');
    return prefix;
}

// The process's umask, read without changing it (umask() would, for a moment,
// for every thread).
mode_t current_umask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) != 0) continue;
        unsigned value = 0;
        const char* at = line.c_str() + 6;
        while (*at == ' ' || *at == '\t') ++at;
        const char* end = line.c_str() + line.size();
        // The value is octal, so "0022" must be read in base 8. from_chars skips no blanks itself,
        // hence the loop before it.
        if (std::from_chars(at, end, value, 8).ec == std::errc{}) return value & 0777;
    }
    // Reached only when /proc gave no value: umask() can be read only by setting it, so the old
    // mask is put back at once.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// The pid in ".LEAF.PID.XXXXXX" when `name` is one of ours for `prefix`.
bool ours(const std::string& name, const std::string& prefix, pid_t& pid) {
    if (name.size() <= prefix.size() + 1 + kRandomLetters || name.rfind(prefix, 0) != 0)
        return false;
    // The dot is found from the end, because the leaf may hold dots too: in ".a.gif.42.Ab3xYz" it
    // is at 9, and the pid lies between the 7-byte prefix and it.
    const size_t dot = name.size() - kRandomLetters - 1;
    if (name[dot] != '.') return false;
    for (size_t i = dot + 1; i < name.size(); ++i)
        if (std::isalnum(static_cast<unsigned char>(name[i])) == 0) return false;
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + dot;
    long long value = 0;
    const auto [p, ec] = std::from_chars(first, last, value);
    // The digits must fill the whole span, so "42x" fails. Zero and negative numbers must not
    // pass, as kill() takes them for process groups.
    if (ec != std::errc{} || p != last || first == last || value <= 0 || value > INT32_MAX)
        return false;
    pid = static_cast<pid_t>(value);
    return true;
}

bool alive(pid_t pid) {
    // Signal 0 delivers nothing and only asks whether the process exists; EPERM means it does,
    // under another user.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace

int create_private_temporary(const OutputTarget& target, std::string& name) {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::minstd_rand random(static_cast<uint32_t>(
        std::random_device{}() ^ static_cast<uint32_t>(::getpid()) ^
        static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count())));
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        name = prefix_of(target.leaf()) + std::to_string(::getpid()) + ".";
        for (size_t i = 0; i < kRandomLetters; ++i)
            name += kLetters[random() % (sizeof kLetters - 1)];
        fd = ::openat(target.folder(), name.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
        // Only a name already taken earns another try, up to 100; other errors return at once with
        // errno as openat set it.
        if (fd < 0 && errno != EEXIST) return -1;
    }
    if (fd < 0) errno = EEXIST;
    return fd;
}

void give_its_owner_and_mode(int fd, const OutputTarget& target) {
    // Private while it is given away: the owner first, then the permissions,
    // so no one but the old file's owner could ever open it.
    if (target.kind() == OutputTarget::Kind::Regular) {
        const struct stat& old = target.existing();
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Not ours to give (not root): the new file is the writer's own.
        }
        ::fchmod(fd, old.st_mode & 0777);
    } else {
        ::fchmod(fd, 0666 & ~current_umask());
    }
}

int create_temporary(const OutputTarget& target, std::string& name) {
    const int fd = create_private_temporary(target, name);
    if (fd >= 0) give_its_owner_and_mode(fd, target);
    return fd;
}

int remove_leftovers(const OutputTarget& target, const Caller& caller) {
    // The target's own folder descriptor is O_PATH and cannot be listed, so the folder is opened
    // anew. Once fdopendir succeeds, closedir closes this descriptor.
    const int listing = ::openat(target.folder(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return 0;
    DIR* folder = ::fdopendir(listing);
    if (folder == nullptr) {
        ::close(listing);
        return 0;
    }
    const std::string prefix = prefix_of(target.leaf());
    const time_t now = caller.now ? caller.now() : ::time(nullptr);
    int removed = 0;
    std::string example;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        pid_t pid = 0;
        // This process's own files are passed over, as one may still be in use.
        if (!ours(name, prefix, pid) || pid == ::getpid() || alive(pid)) continue;
        struct stat st {};
        if (::fstatat(target.folder(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != caller.uid) continue;
        // A file last written 59 seconds ago stays and one of 60 goes; a time in the future gives
        // a negative age and stays.
        if (now - st.st_mtime < kLeftoverAgeSeconds) continue;
        if (::unlinkat(target.folder(), name.c_str(), 0) != 0) continue;
        if (removed++ == 0) example = name;
    }
    ::closedir(folder);
    if (removed > 0) {
        say("removed " +
            (removed == 1 ? std::string("an unfinished file")
                          : std::to_string(removed) + " unfinished files") +
            " that a run stopped earlier left beside " + target.written_path() + " (" + example +
            (removed > 1 ? ", ..." : "") + ")");
    }
    return removed;
}

}  // namespace host::files

/*
 * Turns a DOS-style name into one the host has, and separately opens a path as a C stream once its
 * descriptor has proved to be a regular file. Neither function calls the other: a caller resolves
 * first and passes the result on. The type check uses the open descriptor, so the file judged is
 * the file read or written.
 */
#include "pc/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace pc {

std::string resolve_dos_name(const std::string& name) {
    struct stat st;
    if (name.empty() || ::stat(name.c_str(), &st) == 0) return name;

    const auto slash = name.find_last_of('/');
    // "/A.TXT" has its slash at 0, where the cut would leave an empty folder name, so the root is
    // named outright.
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : name.substr(0, slash));
    const std::string leaf = slash == std::string::npos ? name : name.substr(slash + 1);
    if (leaf.empty()) return name;

    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) return name;
    std::string best;
    while (const dirent* e = ::readdir(dir.get())) {
        // readdir promises no order; keeping the smallest name makes the choice repeatable. Of
        // "Foo.dat" and "FOO.DAT", the second wins.
        if (::strcasecmp(e->d_name, leaf.c_str()) == 0 && (best.empty() || best > e->d_name))
            best = e->d_name;
    }
    if (best.empty()) return name;
    return slash == std::string::npos ? best : name.substr(0, slash + 1) + best;
}

std::FILE* open_regular_file(const std::string& path, const char* mode, std::string& refused) {
    refused.clear();
    // strchr also finds the terminating zero, so an empty mode passes that test and needs its own.
    if (mode == nullptr || std::strchr("rwa", mode[0]) == nullptr || mode[0] == '\0') {
        errno = EINVAL;
        return nullptr;
    }
    const bool both = std::strchr(mode, '+') != nullptr;
    int flags = both ? O_RDWR : (mode[0] == 'r' ? O_RDONLY : O_WRONLY);
    if (mode[0] == 'w') flags |= O_CREAT;
    if (mode[0] == 'a') flags |= O_CREAT | O_APPEND;
    // Non-blocking: a FIFO nobody reads or writes opens at once (or fails),
    // and is then refused; nothing is truncated before the file is judged.
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == ENXIO) refused = path + " is a FIFO nobody reads, not a file: not opened";
        return nullptr;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool folder = S_ISDIR(st.st_mode);
        refused = path + " is " +
                  (folder                 ? "a folder"
                   : S_ISFIFO(st.st_mode) ? "a FIFO"
                   : S_ISSOCK(st.st_mode) ? "a socket"
                                          : "a device") +
                  ", not a file: not opened";
        ::close(fd);
        // Set after close, which may change errno itself.
        errno = folder ? EISDIR : ENXIO;
        return nullptr;
    }
    if (mode[0] == 'w' && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // fdopen does not truncate for "w", hence the ftruncate above. On success the stream owns the
    // descriptor; on failure it must still be closed here.
    std::FILE* f = ::fdopen(fd, mode);
    if (f == nullptr) ::close(fd);
    return f;
}

}  // namespace pc

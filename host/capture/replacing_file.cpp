#include "host/capture/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace pc {

bool ReplacingFile::begin(const std::string& path, std::string& why) {
    discard();
    target_ = path;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved)) target_ = resolved;
    }
    if (::stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) {
            why = path + " is a folder";
            return false;
        }
        writing_ = target_;  // a device or a FIFO takes the bytes as they come
        temporary_ = false;
        return true;
    }
    const size_t slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    std::string pattern = folder + "." + name + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = ::mkstemp(buffer.data());
    if (fd < 0) {
        why = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    // As any file the user writes: mkstemp makes it private.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    writing_ = buffer.data();
    temporary_ = true;
    return true;
}

bool ReplacingFile::commit(std::string& why) {
    if (!temporary_) return true;
    if (std::rename(writing_.c_str(), target_.c_str()) != 0) {
        why = "cannot give " + target_ + " its name: " + std::strerror(errno);
        discard();
        return false;
    }
    temporary_ = false;
    return true;
}

void ReplacingFile::discard() {
    if (temporary_) ::unlink(writing_.c_str());
    temporary_ = false;
}

}  // namespace pc

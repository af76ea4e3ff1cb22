/*
 * Picks the name a file is written under and later moves it to its final name. begin creates a
 * temporary beside the target, the caller writes to writing_path(), and commit renames it. The
 * temporary_ flag says whether there is a file to rename or remove, so commit and discard do
 * nothing without one.
 */
#include "host/capture/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/files/file_writer.h"

namespace pc {

bool ReplacingFile::begin(const std::string& path, std::string& why) {
    // Removes an unfinished temporary from an earlier begin before writing_ loses its name.
    discard();
    target_ = files::follow_links(path);
    if (target_.empty()) {
        why = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    const bool exists = ::stat(target_.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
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
    // "out/run.mp4" gives "out/.run.mp4.XXXXXX". Staying in the same folder matters because rename
    // cannot cross file systems.
    std::string pattern = folder + "." + name + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = ::mkstemp(buffer.data());
    if (fd < 0) {
        why = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    // As the file it replaces, or as any new file the user writes: mkstemp
    // makes it private.
    mode_t mode = st.st_mode & 07777;
    if (!exists) {
        // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives
        // mode 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    ::close(fd);
    writing_ = buffer.data();
    temporary_ = true;
    return true;
}

bool ReplacingFile::commit(std::string& why) {
    if (!temporary_) return true;
    if (std::rename(writing_.c_str(), target_.c_str()) != 0) {
        why = "cannot give " + target_ + " its name: " + std::strerror(errno);
        // The reason is built first, because the unlink in discard may change errno.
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

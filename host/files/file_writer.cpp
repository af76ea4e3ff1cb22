#include "host/files/file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <random>

namespace files {

namespace {

constexpr size_t kBufferBytes = 64 * 1024;
constexpr int kMaxLinks = 40;  // as the kernel allows in one lookup
// The leaf kept in a temporary name, so that ".LEAF.XXXXXX" fits NAME_MAX.
constexpr size_t kMaxLeafInTemporary = 200;

std::string folder_of(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string leaf_of(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A new file named ".LEAF.XXXXXX" in `folder` that was not there before
// (O_EXCL), created with `mode` through the umask as any new file is; -1 with
// errno set when none can be made.
int create_temporary(const std::string& folder, const std::string& leaf, mode_t mode,
                     std::string& name) {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::minstd_rand random(static_cast<uint32_t>(
        std::random_device{}() ^ static_cast<uint32_t>(::getpid()) ^
        static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count())));
    const std::string prefix = folder + "/." + leaf + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = prefix;
        for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
        const int fd =
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

std::string follow_links(const std::string& path) {
    std::string at = path;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat st;
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(at.c_str(), target, sizeof target - 1);
        if (n < 0) return {};
        const std::string link(target, static_cast<size_t>(n));
        if (!link.empty() && link[0] == '/') {
            at = link;
        } else {
            const auto slash = at.find_last_of('/');
            if (slash == std::string::npos) {
                at = link;
            } else {
                at.resize(slash + 1);  // the link's folder, the target read from within it
                at += link;
            }
        }
    }
    errno = ELOOP;
    return {};
}

FileWriter::~FileWriter() {
    abandon();
}

void FileWriter::close_fd() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void FileWriter::abandon() {
    close_fd();
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    used_ = 0;
}

bool FileWriter::open(const std::string& path, std::string& why) {
    abandon();
    path_ = path;
    error_.clear();
    in_place_ = finished_ = false;
    used_ = 0;
    if (path.empty()) {
        why = "cannot write a file with no name";
        return false;
    }
    // What the path names, through every link as the kernel follows them (so
    // /dev/stdout reaches the pipe or terminal it stands for).
    struct stat st;
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        why = "cannot write " + path + ": it is a folder";
        return false;
    }
    if (!buffer_) buffer_ = std::make_unique<uint8_t[]>(kBufferBytes);

    if (exists && !S_ISREG(st.st_mode)) {
        // A device, FIFO or socket is written where it is; never truncated,
        // never replaced. A FIFO nobody reads yet is waited on, saying so.
        target_ = path;
        fd_ = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (fd_ < 0 && errno == ENXIO && S_ISFIFO(st.st_mode)) {
            std::fprintf(stderr, "waiting for a program to read %s (a FIFO)\n", path.c_str());
            fd_ = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        }
        if (fd_ >= 0) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
        if (fd_ < 0) {
            why = "cannot write " + path + ": " + std::strerror(errno);
            return false;
        }
        in_place_ = true;
        return true;
    }

    // A regular file, or nothing yet: the new file goes beside the file the
    // links end at, and replaces it there.
    target_ = follow_links(path);
    if (target_.empty()) {
        why = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }

    std::string leaf = leaf_of(target_);
    if (leaf.size() > kMaxLeafInTemporary) leaf.resize(kMaxLeafInTemporary);
    std::string name;
    fd_ = create_temporary(folder_of(target_), leaf, 0666, name);
    if (fd_ < 0) {
        why = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    temporary_ = name;
    // The file it replaces keeps its permissions, and (where we may give it
    // away, as root) its owner.
    if (exists) {
        if (::fchown(fd_, st.st_uid, st.st_gid) != 0) {
            // Not ours to give: the new file is the writer's own.
        }
        ::fchmod(fd_, st.st_mode & 0777);
    }
    return true;
}

void FileWriter::note_failure(const std::string& what, int error_number) {
    if (error_.empty())
        error_ = "cannot " + what + " " + path_ + ": " + std::strerror(error_number);
}

bool FileWriter::write_out(const uint8_t* bytes, size_t size) {
    size_t done = 0;
    while (done < size && error_.empty()) {
        const ssize_t n = ::write(fd_, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            note_failure("write", n < 0 ? errno : ENOSPC);
            break;
        }
        done += static_cast<size_t>(n);
    }
    return error_.empty();
}

bool FileWriter::flush_buffer() {
    const size_t n = used_;
    used_ = 0;
    return write_out(buffer_.get(), n);
}

bool FileWriter::write(const void* data, size_t size) {
    if (fd_ < 0 || finished_) {
        if (error_.empty()) error_ = "cannot write " + path_ + ": it is not open";
        return false;
    }
    if (!error_.empty()) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (used_ == 0 && size >= kBufferBytes) return write_out(bytes, size);  // no copy for a block
    while (size > 0) {
        if (used_ == kBufferBytes && !flush_buffer()) return false;
        const size_t n = std::min(size, kBufferBytes - used_);
        std::memcpy(buffer_.get() + used_, bytes, n);
        used_ += n;
        bytes += n;
        size -= n;
    }
    return true;
}

bool FileWriter::finish(std::string& why) {
    if (finished_) return true;
    if (fd_ < 0) {
        why = error_.empty() ? "cannot write " + path_ + ": it is not open" : error_;
        return false;
    }
    flush_buffer();
    // The data reaches the disk before the name points at it, so a crash
    // leaves the old file or the new one, never a torn one.
    if (error_.empty() && !in_place_ && ::fsync(fd_) != 0) note_failure("write", errno);
    if (::close(fd_) != 0) note_failure("write", errno);
    fd_ = -1;
    if (!error_.empty()) {
        why = error_;
        abandon();
        return false;
    }
    finished_ = true;
    return true;
}

bool FileWriter::commit(std::string& why) {
    if (finished_ && temporary_.empty()) return true;
    if (!finish(why)) return false;
    if (in_place_) return true;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        note_failure("write", errno);
        why = error_;
        abandon();
        return false;
    }
    temporary_.clear();
    return true;
}

FileWriter::Claim FileWriter::commit_as_new(const std::string& path, std::string& why) {
    if (in_place_) {
        why = "cannot name " + path_ + " anew: it is written in place";
        return Claim::Failed;
    }
    if (!finish(why)) return Claim::Failed;
    if (temporary_.empty()) {
        why = "cannot name " + path + ": the file was already committed";
        return Claim::Failed;
    }
    if (::link(temporary_.c_str(), path.c_str()) != 0) {
        if (errno == EEXIST) return Claim::Taken;
        why = "cannot write " + path + ": " + std::strerror(errno);
        return Claim::Failed;
    }
    ::unlink(temporary_.c_str());
    temporary_.clear();
    return Claim::Done;
}

bool write_whole_file(const std::string& path, const void* data, size_t size, std::string& why) {
    FileWriter out;
    if (!out.open(path, why)) return false;
    out.write(data, size);
    return out.commit(why);
}

}  // namespace files

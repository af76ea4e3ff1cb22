#include "host/files/file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/files/file_notes.h"
#include "host/files/temporary_file.h"

namespace host::files {

namespace {

constexpr size_t kBufferBytes = 64 * 1024;

}  // namespace

FileWriter::~FileWriter() {
    abandon();
}

void FileWriter::close_fd() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void FileWriter::abandon() {
    close_fd();
    if (!temporary_.empty()) ::unlinkat(target_.folder(), temporary_.c_str(), 0);
    temporary_.clear();
    used_ = 0;
}

bool FileWriter::open(const std::string& path, std::string& why, Accept accept,
                      const Caller& caller) {
    abandon();
    path_ = path;
    error_.clear();
    in_place_ = finished_ = false;
    used_ = 0;
    if (!target_.resolve(path, why, caller)) return false;
    if (!buffer_) buffer_ = std::make_unique<uint8_t[]>(kBufferBytes);

    if (target_.kind() == OutputTarget::Kind::InPlace) {
        if (accept == Accept::FilesOnly) {
            why = "cannot write " + path + ": it is not a regular file";
            return false;
        }
        // A device or FIFO is written where it is; never truncated, never
        // replaced. A FIFO nobody reads yet is waited on, saying so.
        fd_ = target_.open_in_place(false);
        if (fd_ < 0 && errno == ENXIO && S_ISFIFO(target_.existing().st_mode)) {
            say("waiting for a program to read " + path + " (a FIFO)");
            fd_ = target_.open_in_place(true);
        }
        if (fd_ >= 0) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
        if (fd_ < 0) {
            why = "cannot write " + target_.named() + ": " + std::strerror(errno);
            return false;
        }
        in_place_ = true;
        return true;
    }

    // A regular file, or nothing yet: the new file goes in the folder that
    // holds the file the path leads to, and replaces it there.
    remove_leftovers(target_, caller);
    fd_ = create_temporary(target_, temporary_);
    if (fd_ < 0) {
        temporary_.clear();
        why = "cannot create " + target_.named() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void FileWriter::note_failure(const std::string& what, int error_number) {
    if (error_.empty())
        error_ = "cannot " + what + " " + target_.named() + ": " + std::strerror(error_number);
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
    // Within the folder found when opening: the name is replaced there, and a
    // link put in its place since is replaced too, never followed.
    if (::renameat(target_.folder(), temporary_.c_str(), target_.folder(),
                   target_.leaf().c_str()) != 0) {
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
    if (::linkat(target_.folder(), temporary_.c_str(), AT_FDCWD, path.c_str(), 0) != 0) {
        if (errno == EEXIST) return Claim::Taken;
        why = "cannot write " + path + ": " + std::strerror(errno);
        return Claim::Failed;
    }
    ::unlinkat(target_.folder(), temporary_.c_str(), 0);
    temporary_.clear();
    return Claim::Done;
}

bool write_whole_file(const std::string& path, const void* data, size_t size, std::string& why,
                      Accept accept) {
    FileWriter out;
    if (!out.open(path, why, accept)) return false;
    out.write(data, size);
    return out.commit(why);
}

}  // namespace host::files

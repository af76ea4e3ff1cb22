#include "tools/pcxtool/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace pcxtool {

namespace {

std::string folder_of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string reason() {
    return std::strerror(errno);
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
    std::string pattern = folder_of(path_) + "/.pcxtool-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) throw OutputError("cannot write it: " + reason());
    temp_ = pattern;
    // mkstemp makes the file private; give it the mode a new file would have.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    stream_ = ::fdopen(fd, "wb");
    if (!stream_) {
        ::close(fd);
        fail("cannot write it: " + reason());
    }
}

OutputFile::~OutputFile() {
    if (stream_) std::fclose(stream_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

void OutputFile::fail(const std::string& what) {
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    ::unlink(temp_.c_str());
    temp_.clear();
    throw OutputError(what);
}

void OutputFile::commit() {
    const bool written = std::fflush(stream_) == 0 && !std::ferror(stream_);
    const int write_errno = errno;
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (!written || !closed) {
        errno = written ? errno : write_errno;
        fail("cannot write it: " + reason());
    }
    if (::rename(temp_.c_str(), path_.c_str()) != 0) fail("cannot write it: " + reason());
    temp_.clear();
}

void write_file_whole(const std::string& path, const std::vector<uint8_t>& bytes) {
    OutputFile out(path);
    if (std::fwrite(bytes.data(), 1, bytes.size(), out.stream()) != bytes.size())
        throw OutputError("cannot write it: " + reason());
    out.commit();
}

}  // namespace pcxtool

/*
 * Reads a file, FIFO or device to its end into a string or byte vector, refusing more than the
 * caller's limit. Both public overloads run read_into(), which opens without blocking, sorts by
 * file type, then loops until read() returns 0. Non-regular files are polled, first briefly so
 * that a wait can be announced, then with no time limit.
 */
#include "host/files/bounded_read.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/files/file_notes.h"

namespace host::files {

namespace {

// Called once folders and regular files are ruled out, so what is neither FIFO nor socket is named
// a device.
const char* kind_of(const struct stat& st) {
    if (S_ISFIFO(st.st_mode)) return "a FIFO";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    return "a device";
}

// Closes the descriptor on every return path of read_into(); copying is deleted because two owners
// would close the same number twice.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

template <typename Bytes>
bool read_into(const std::string& path, size_t max_bytes, Bytes& contents, std::string& why,
               const WaitNote& on_wait, int quiet_ms) {
    contents.clear();
    // Callers build the reason from errno before the body runs, so freeing the contents cannot
    // disturb it.
    const auto fail = [&](const std::string& reason) {
        contents.clear();
        contents.shrink_to_fit();
        why = "cannot read " + path + ": " + reason;
        return false;
    };
    const auto too_large = [&] {
        return fail("it holds more than " + std::to_string(max_bytes) + " bytes, the limit");
    };
    // Non-blocking, so that opening a FIFO nobody writes returns at once.
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) return fail(std::strerror(errno));
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) return fail(std::strerror(errno));
    if (S_ISDIR(st.st_mode)) return fail("it is a folder");
    const bool regular = S_ISREG(st.st_mode);
    if (regular) {
        // The size serves only for early refusal and the reserve; the loop still counts bytes,
        // since a file can grow after fstat().
        if (static_cast<uint64_t>(st.st_size) > max_bytes) return too_large();
        contents.reserve(static_cast<size_t>(st.st_size));
    } else {
        pollfd ready{fd.get(), POLLIN, 0};
        const int n = ::poll(&ready, 1, quiet_ms);
        if (n < 0) return fail(std::strerror(errno));
        if (n == 0) {
            const std::string note =
                "waiting for " + path + " (" + kind_of(st) + ") to be written and closed";
            if (on_wait) {
                on_wait(note);
            } else {
                say(note);  // the program's own notes, where it has them
            }
        }
    }

    uint8_t chunk[64 * 1024];
    for (;;) {
        if (!regular) {
            // Reading a FIFO that has no writer returns 0, which the loop would take as the end,
            // so the wait comes first. It also keeps EAGAIN from spinning.
            pollfd ready{fd.get(), POLLIN, 0};
            if (::poll(&ready, 1, -1) < 0) return fail(std::strerror(errno));
        }
        // Never more than one byte past the limit is asked for.
        const size_t room = max_bytes - contents.size() + 1;
        // With a limit of 10 and 10 bytes held, one more is asked for: 0 back means an exact fit,
        // 1 means too large.
        const ssize_t got = ::read(fd.get(), chunk, std::min(sizeof chunk, room));
        if (got == 0) break;
        if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return fail(std::strerror(errno));
        }
        // The subtraction cannot wrap, because contents never grows past max_bytes.
        if (static_cast<size_t>(got) > max_bytes - contents.size()) return too_large();
        contents.insert(contents.end(), chunk, chunk + got);
    }
    return true;
}

}  // namespace

bool read_bounded_file(const std::string& path, size_t max_bytes, std::string& contents,
                       std::string& why, const WaitNote& on_wait, int quiet_ms) {
    return read_into(path, max_bytes, contents, why, on_wait, quiet_ms);
}

bool read_bounded_file(const std::string& path, size_t max_bytes, std::vector<uint8_t>& contents,
                       std::string& why, const WaitNote& on_wait, int quiet_ms) {
    return read_into(path, max_bytes, contents, why, on_wait, quiet_ms);
}

}  // namespace host::files

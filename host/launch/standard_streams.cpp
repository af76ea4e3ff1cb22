/*
 * Opens /dev/null on each standard descriptor found closed, tells what kind of standard input the
 * process was given, and closes an owned descriptor when its UniqueFd goes.
 */
#include "host/launch/standard_streams.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

bool is_closed(int fd) {
    return fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

// Opens /dev/null as `fd`, itself closed and every lower one open.
void open_null_as(int fd) {
    // open() takes the lowest free number: with 0 open and 1 closed it returns 1, and no dup2 is
    // needed.
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened < 0 || opened == fd) return;
    dup2(opened, fd);
    ::close(opened);
}

bool is_dev_null(int fd) {
    struct stat seen {
    }, null{};
    return fstat(fd, &seen) == 0 && stat("/dev/null", &null) == 0 && S_ISCHR(seen.st_mode) &&
           seen.st_rdev == null.st_rdev;
}

}  // namespace

StandardInput reserve_standard_streams() {
    // Asked before the loop: afterwards 0 is /dev/null and would be reported as Null.
    const bool input_closed = is_closed(STDIN_FILENO);
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (is_closed(fd)) open_null_as(fd);
    }
    if (input_closed) return StandardInput::Closed;
    if (isatty(STDIN_FILENO) == 1) return StandardInput::Terminal;
    if (is_dev_null(STDIN_FILENO)) return StandardInput::Null;
    return StandardInput::Other;
}

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    // Without this check a self-move would close the descriptor and keep its stale number.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

int UniqueFd::release() {
    return std::exchange(fd_, -1);
}

}  // namespace host

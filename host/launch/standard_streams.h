// Standard input, output and error as the process found them, and one owner
// for every descriptor the launcher opens itself.
#pragma once

#include <cstdint>

namespace host {

// What standard input was at start.
enum class StandardInput : uint8_t {
    Terminal,
    Closed,  // now /dev/null (reserve_standard_streams)
    Null,    // /dev/null: nothing will ever be typed there
    Other,   // a file or a pipe: what it holds is typed, then input ends
};

// The first thing a run does: each of descriptors 0, 1 and 2 found closed is
// opened onto /dev/null, so that nothing opened later takes its number (a
// recording that printed text would land in). Returns what standard input was.
StandardInput reserve_standard_streams();

// A descriptor closed when its owner goes.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd();
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release();

private:
    int fd_ = -1;
};

}  // namespace host

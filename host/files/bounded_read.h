// Reading a whole file that may be anything a user names: judged as it is
// read, never trusted for its size.
//
//   - a regular file larger than the limit is refused from its size alone,
//     before a byte is read (a 2 GB sparse file costs nothing);
//   - a FIFO, a terminal or a character device is read up to the same limit:
//     /dev/zero is refused once the limit is passed, /dev/null reads as empty.
//     When nothing has arrived after a moment (a FIFO no program writes yet, a
//     terminal), `on_wait` is told once what is being waited for before the
//     read goes on waiting, so a run never blocks where its user cannot tell
//     why; without `on_wait` the note goes where the file writer's do (file_notes.h);
//   - a folder is refused as such.
//
// Failures are one line naming the file: "cannot read PATH: it is a folder",
// "cannot read PATH: it holds more than 1048576 bytes, the limit".
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace host::files {

using WaitNote = std::function<void(const std::string& note)>;

// How long a FIFO or terminal may stay silent before its wait is said.
inline constexpr int kQuietMs = 250;

// The whole of `path` in `contents` when it holds at most `max_bytes`; false
// with one line in `why` (and `contents` empty) when it cannot be read.
bool read_bounded_file(const std::string& path, size_t max_bytes, std::string& contents,
                       std::string& why, const WaitNote& on_wait = {}, int quiet_ms = kQuietMs);
bool read_bounded_file(const std::string& path, size_t max_bytes, std::vector<uint8_t>& contents,
                       std::string& why, const WaitNote& on_wait = {}, int quiet_ms = kQuietMs);

}  // namespace host::files

// The names these had before the hosts had a namespace of their own,
// kept for programs written against them until the next release.
namespace files {
using WaitNote [[deprecated("now host::files::WaitNote")]] = host::files::WaitNote;
[[deprecated("now host::files::kQuietMs")]] inline constexpr auto kQuietMs = host::files::kQuietMs;
template <typename... Args>
[[deprecated("now host::files::read_bounded_file")]] auto read_bounded_file(Args&&... args)
    -> decltype(host::files::read_bounded_file(std::forward<Args>(args)...)) {
    return host::files::read_bounded_file(std::forward<Args>(args)...);
}
}  // namespace files

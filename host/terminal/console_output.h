// The program's standard output, as every host writes it: flushed as it comes,
// its open line remembered, and the first failed write kept for the exit status.
//
// Thread-safe: the machine's thread writes the program's text, the main thread
// the notes that end a run.
#pragma once

#include <string_view>
#include <utility>

namespace host {

// Writes `text` whole (retrying short writes and EINTR); false when it could not.
bool write_console(std::string_view text);
// The program's last line is not ended yet.
bool console_line_open();
// Ends the program's last line, if open, so what follows starts on a line of its own.
void end_console_line();
// A note to the same terminal has just ended the program's open line.
void console_line_broken();
// errno of the first write that failed, 0 when none has.
int console_write_error();

}  // namespace host

// The names these had before the hosts had a namespace of their own,
// kept for programs written against them until the next release.
namespace pc {
template <typename... Args>
[[deprecated("now host::console_line_broken")]] auto console_line_broken(Args&&... args)
    -> decltype(host::console_line_broken(std::forward<Args>(args)...)) {
    return host::console_line_broken(std::forward<Args>(args)...);
}
template <typename... Args>
[[deprecated("now host::console_line_open")]] auto console_line_open(Args&&... args)
    -> decltype(host::console_line_open(std::forward<Args>(args)...)) {
    return host::console_line_open(std::forward<Args>(args)...);
}
template <typename... Args>
[[deprecated("now host::console_write_error")]] auto console_write_error(Args&&... args)
    -> decltype(host::console_write_error(std::forward<Args>(args)...)) {
    return host::console_write_error(std::forward<Args>(args)...);
}
template <typename... Args>
[[deprecated("now host::end_console_line")]] auto end_console_line(Args&&... args)
    -> decltype(host::end_console_line(std::forward<Args>(args)...)) {
    return host::end_console_line(std::forward<Args>(args)...);
}
template <typename... Args>
[[deprecated("now host::write_console")]] auto write_console(Args&&... args)
    -> decltype(host::write_console(std::forward<Args>(args)...)) {
    return host::write_console(std::forward<Args>(args)...);
}
}  // namespace pc

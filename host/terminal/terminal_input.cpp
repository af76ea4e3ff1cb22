/*
 * Turns bytes from a descriptor into PC key events. pump() polls with no timeout, reads what is
 * there and hands each byte on as scan codes and a keystroke; wait() sleeps until input or a time
 * limit. Once the input has ended, a flag stays set and both do nothing.
 */
#include "host/terminal/terminal_input.h"

#include <cerrno>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "pc/keyboard.h"

namespace host {

namespace {
constexpr uint8_t kLeftShift = pc::key("ShiftLeft").code;
constexpr int kTerminalBurst = 64;  // an escape sequence arrives whole
}  // namespace

void deliver_typed_byte(uint8_t byte, pc::InputSink& sink) {
    // The terminal turns Enter into a line feed; the PC's Enter key types 13.
    if (byte == '\n') byte = '\r';
    bool shifted = false;
    const uint8_t scan = pc::scancode_for_ascii(byte, &shifted);
    if (scan == 0) {  // no key types it: a keystroke only
        sink.keystroke(byte, 0);
        return;
    }
    if (shifted) sink.scancode(kLeftShift);
    sink.scancode(scan);
    sink.keystroke(byte, scan);
    sink.scancode(scan | pc::scan::kBreak);
    if (shifted) sink.scancode(kLeftShift | pc::scan::kBreak);
}

TerminalInput::TerminalInput(int fd) : fd_(fd), terminal_(isatty(fd) == 1), raw_(fd) {}

int TerminalInput::read_waiting(uint8_t* buffer, int capacity) {
    if (ended_) return 0;
    pollfd p{fd_, POLLIN, 0};
    const int ready = poll(&p, 1, 0);
    if (ready < 0) {
        if (errno != EINTR) ended_ = true;
        return 0;
    }
    if (ready == 0) return 0;
    // Hang-ups and errors go on to read() as well, since its result is what marks the input ended.
    if ((p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0) return 0;
    const ssize_t n = read(fd_, buffer, static_cast<size_t>(capacity));
    if (n > 0) return static_cast<int>(n);
    // EAGAIN and EINTR leave the input open, so the next pump tries again.
    if (n == 0 || (errno != EAGAIN && errno != EINTR)) ended_ = true;  // end of input, hang-up
    return 0;
}

void TerminalInput::pump(pc::InputSink& sink) {
    uint8_t bytes[kTerminalBurst];
    const int n = read_waiting(bytes, terminal_ ? kTerminalBurst : 1);
    for (int i = 0; i < n; ++i) deliver_typed_byte(bytes[i], sink);
}

void TerminalInput::discard_pending() {
    if (terminal_) tcflush(fd_, TCIFLUSH);
}

void TerminalInput::wait(uint64_t timeout_ns) {
    if (ended_) return;
    pollfd p{fd_, POLLIN, 0};
    // Rounded up, so 1 ns waits 1 ms rather than not at all; the cap of 60,000 ms keeps the value
    // within int.
    const uint64_t ms = (timeout_ns + 999'999) / 1'000'000;
    poll(&p, 1, static_cast<int>(ms > 60'000 ? 60'000 : ms));
}

}  // namespace host

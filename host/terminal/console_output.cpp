/*
 * Writes straight to the standard output descriptor under one mutex, which also guards the flag
 * for an open last line. The error is atomic, so it is read without the lock.
 */
#include "host/terminal/console_output.h"

#include <atomic>
#include <cerrno>
#include <mutex>

#include <unistd.h>

namespace host {

namespace {

std::mutex g_mutex;
bool g_line_open = false;
std::atomic<int> g_error{0};

bool write_all(std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(STDOUT_FILENO, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int expected = 0;
            // Swaps only while the value is still 0, so a later failure cannot replace the first;
            // a write of 0 bytes counts as EIO.
            g_error.compare_exchange_strong(expected, n < 0 ? errno : EIO);
            return false;
        }
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

bool write_console(std::string_view text) {
    // back() below needs at least one character.
    if (text.empty()) return true;
    const std::lock_guard lock(g_mutex);
    g_line_open = text.back() != '\n';
    return write_all(text);
}

bool console_line_open() {
    const std::lock_guard lock(g_mutex);
    return g_line_open;
}

void end_console_line() {
    const std::lock_guard lock(g_mutex);
    if (!g_line_open) return;
    g_line_open = false;
    write_all("\n");
}

void console_line_broken() {
    const std::lock_guard lock(g_mutex);
    g_line_open = false;
}

int console_write_error() {
    return g_error.load();
}

}  // namespace host

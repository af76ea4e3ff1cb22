/*
 * Passes frames, screen switches and the end of the run between the machine's thread and the
 * drawing thread, with one mutex and one condition variable over all shared state. publish
 * overwrites the last frame, so a slow reader skips frames instead of queuing them.
 */
#include "host/terminal_video/terminal_link.h"

#include <chrono>
#include <cstring>

namespace host {

void TerminalLink::publish(const pc::Frame& frame) {
    {
        std::lock_guard lock(mutex_);
        frame_.assign(frame);
        fresh_ = true;
    }
    changed_.notify_all();
}

void TerminalLink::show_picture(bool shown) {
    std::unique_lock lock(mutex_);
    if (shown_ == shown && switched_) return;
    shown_ = shown;
    switched_ = false;
    // A frame not yet taken belongs to the state before the switch and must not be drawn after it.
    fresh_ = false;
    changed_.notify_all();
    // Blocks until screen_switched is called; ended_ also releases it, so the end of the run
    // cannot leave it waiting.
    changed_.wait(lock, [&] { return switched_ || ended_; });
}

void TerminalLink::end() {
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
    }
    changed_.notify_all();
}

TerminalLink::Work TerminalLink::wait(int timeout_ms) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                      [&] { return fresh_ || !switched_ || ended_ || replies_ > 0; });
    Work work{shown_, !switched_, fresh_, ended_, replies_};
    // Each reply is reported once; fresh_ stays set until take.
    replies_ = 0;
    return work;
}

size_t TerminalLink::take_replies(uint8_t* bytes, size_t n) {
    constexpr size_t kLength = sizeof kDrainedAnswer - 1;
    // Compacts in place: kept never passes i, so no unread byte is overwritten.
    size_t kept = 0;
    int found = 0;
    for (size_t i = 0; i < n;) {
        if (i + kLength <= n && std::memcmp(bytes + i, kDrainedAnswer, kLength) == 0) {
            ++found;
            i += kLength;
            continue;
        }
        bytes[kept++] = bytes[i++];
    }
    if (found > 0) {
        {
            std::lock_guard lock(mutex_);
            replies_ += found;
        }
        changed_.notify_all();
    }
    return kept;
}

void TerminalLink::take(TerminalFrame& out) {
    std::lock_guard lock(mutex_);
    out = frame_;
    fresh_ = false;
}

void TerminalLink::screen_switched() {
    {
        std::lock_guard lock(mutex_);
        switched_ = true;
    }
    changed_.notify_all();
}

}  // namespace host

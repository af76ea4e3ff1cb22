#include "host/terminal_video/terminal_link.h"

#include <chrono>
#include <cstring>

namespace pc {

void TerminalLink::publish(const Frame& frame) {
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
    fresh_ = false;
    changed_.notify_all();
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
                      [&] { return fresh_ || !switched_ || ended_; });
    return Work{shown_, !switched_, fresh_, ended_};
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

}  // namespace pc

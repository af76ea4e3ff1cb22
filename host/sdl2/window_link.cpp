#include "host/sdl2/window_link.h"

#include <chrono>

namespace pc {

void WindowLink::wake() {
    {
        const std::lock_guard lock(mutex_);
        poked_ = true;
    }
    changed_.notify_all();
}

bool WindowLink::set_mode(VideoMode mode, std::string& why) {
    std::unique_lock lock(mutex_);
    if (abandoned_) {
        why = "the window is lost";
        return false;
    }
    mode_request_ = mode;
    answered_ = false;
    poked_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return answered_ || abandoned_; });
    if (!answered_) {
        why = "the window is lost";
        return false;
    }
    why = answer_why_;
    return answer_ok_;
}

void WindowLink::abandon() {
    {
        const std::lock_guard lock(mutex_);
        abandoned_ = true;
    }
    changed_.notify_all();
    input.interrupt();
}

void WindowLink::set_cursor(bool shown) {
    {
        const std::lock_guard lock(mutex_);
        cursor_request_ = shown;
    }
    wake();
}

void WindowLink::set_title(std::string title) {
    {
        const std::lock_guard lock(mutex_);
        title_request_ = std::move(title);
    }
    wake();
}

void WindowLink::show_recording(bool on) {
    {
        const std::lock_guard lock(mutex_);
        recording_request_ = on;
    }
    wake();
}

void WindowLink::end() {
    {
        const std::lock_guard lock(mutex_);
        ended_ = true;
    }
    wake();
}

WindowLink::Work WindowLink::take_work() {
    const std::lock_guard lock(mutex_);
    Work work;
    work.mode = mode_request_;
    mode_request_.reset();
    work.cursor = cursor_request_;
    cursor_request_.reset();
    work.title = std::move(title_request_);
    title_request_.reset();
    work.recording = recording_request_;
    recording_request_.reset();
    work.ended = ended_;
    return work;
}

void WindowLink::answer_mode(bool ok, std::string why) {
    {
        const std::lock_guard lock(mutex_);
        answered_ = true;
        answer_ok_ = ok;
        answer_why_ = std::move(why);
    }
    changed_.notify_all();
}

void WindowLink::wait_for_work(int timeout_ms) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return poked_; });
    poked_ = false;
}

}  // namespace pc

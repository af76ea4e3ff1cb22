/*
 * Passes requests one way and answers the other between two threads, the request slots guarded by
 * mutex_. A request fills an optional slot and wakes the window's thread, which leaves
 * wait_for_work() and empties the slots with take_work(). That thread sleeps in poll(), so the
 * eventfd wakes it; set_mode() sleeps on changed_ until answer_mode() or abandon().
 */
#include "host/sdl2/window_link.h"

#include <cerrno>
#include <cstdint>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "pc/text_screen.h"

namespace host {

// Non-blocking, so that draining it after a mere timeout fails at once instead of hanging the
// window's thread.
WindowLink::WindowLink() : wake_fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

WindowLink::~WindowLink() {
    if (wake_fd_ >= 0) close(wake_fd_);
}

void WindowLink::wake() {
    {
        const std::lock_guard lock(mutex_);
        poked_ = true;
    }
    changed_.notify_all();
    poke_fd();
}

void WindowLink::poke_fd() {
    const uint64_t one = 1;
    if (wake_fd_ >= 0) {
        // Only an interrupted write is repeated. A full counter fails too, but then the descriptor
        // is readable already.
        while (write(wake_fd_, &one, sizeof one) < 0 && errno == EINTR) {
        }
    }
}

void WindowLink::publish_text(const pc::TextFrame& frame) {
    {
        const std::lock_guard lock(mutex_);
        text_pixels_.assign(frame.pixels,
                            frame.pixels + size_t{pc::kTextScreenWidth} * pc::kTextScreenHeight);
        text_dac_ = *frame.dac;
        text_fresh_ = true;
    }
    // Called after the lock is released, since wake() takes the same non-recursive mutex.
    wake();
}

bool WindowLink::take_text(std::vector<uint8_t>& pixels, std::array<pc::DacColor, 256>& dac) {
    const std::lock_guard lock(mutex_);
    if (!text_fresh_) return false;
    text_fresh_ = false;
    pixels = text_pixels_;
    dac = text_dac_;
    return true;
}

bool WindowLink::set_mode(pc::VideoMode mode, std::string& why) {
    std::unique_lock lock(mutex_);
    if (abandoned_) {
        why = "the window is lost";
        return false;
    }
    mode_request_ = mode;
    // Clears the last answer, else the wait below would end at once with the previous mode's
    // result. The wait gives up the mutex, which lets the other thread take the request and answer
    // it; called on the answering thread, this would leave nobody to answer.
    answered_ = false;
    poked_ = true;
    changed_.notify_all();
    poke_fd();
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

void WindowLink::confirm(std::string line) {
    {
        const std::lock_guard lock(mutex_);
        confirmation_request_ = std::move(line);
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
    // A moved-from optional still holds a value: without the reset the next call would deliver a
    // title nobody asked for.
    title_request_.reset();
    work.recording = recording_request_;
    recording_request_.reset();
    work.confirmation = std::move(confirmation_request_);
    confirmation_request_.reset();
    // Unlike the requests this is not cleared: once ended, later calls say so too.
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

void WindowLink::wait_for_work(int timeout_ms, int also_fd) {
    {
        const std::lock_guard lock(mutex_);
        if (poked_ && wake_fd_ >= 0) {
            poked_ = false;
            uint64_t count = 0;
            while (read(wake_fd_, &count, sizeof count) < 0 && errno == EINTR) {
            }
            return;
        }
    }
    // A wake after the check above leaves the eventfd readable: poll returns at once.
    pollfd fds[2] = {{wake_fd_, POLLIN, 0}, {also_fd, POLLIN, 0}};
    const nfds_t n = also_fd >= 0 ? 2 : 1;
    if (wake_fd_ >= 0 || also_fd >= 0) {
        poll(wake_fd_ >= 0 ? fds : fds + 1, wake_fd_ >= 0 ? n : 1, timeout_ms);
    } else {
        // With no descriptor to end it, a wait without limit becomes naps of 4 ms.
        usleep(static_cast<useconds_t>(timeout_ms < 0 ? 4000 : timeout_ms * 1000));
    }
    uint64_t count = 0;
    if (wake_fd_ >= 0) {
        while (read(wake_fd_, &count, sizeof count) < 0 && errno == EINTR) {
        }
    }
    const std::lock_guard lock(mutex_);
    poked_ = false;
}

}  // namespace host

// What the machine's thread and the window's thread share, and nothing more.
//
// The machine's thread (the program) publishes frames, takes input and asks
// for mode changes; the window's thread (SDL's, the process's main thread)
// owns the window, shows frames and gathers input. Frames and input pass
// without either side waiting (FrameExchange, InputQueue). Only a mode change
// waits for its answer, as a BIOS call waits for the adapter.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "host/sdl2/frame_exchange.h"
#include "host/sdl2/input_queue.h"
#include "pc/host.h"

namespace pc {

class WindowLink {
public:
    FrameExchange frames;
    InputQueue input;

    // --- The machine's thread ---
    // Asks the window's thread for `mode`; false with the reason when it cannot be shown.
    bool set_mode(VideoMode mode, std::string& why);
    // After frames.publish(): wakes the window's thread if it sleeps.
    void frame_published() { wake(); }
    void set_cursor(bool shown);
    // The program has returned (or failed): the window's thread winds up.
    void end();

    // --- The window's thread ---
    struct Work {
        std::optional<VideoMode> mode;  // answer with answer_mode()
        std::optional<bool> cursor;
        bool ended = false;
    };
    Work take_work();
    void answer_mode(bool ok, std::string why);
    // With no window to wait on: sleeps until there is work, for at most `timeout_ms`.
    void wait_for_work(int timeout_ms);
    // How to wake the window's thread while it waits for window events (it
    // then no longer waits on the link itself). Set before the machine starts.
    void set_waker(std::function<void()> waker) { waker_ = std::move(waker); }
    // The window's thread has taken the wake-up the waker sent.
    void woken() { wake_sent_.store(false, std::memory_order_release); }

private:
    void wake();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<VideoMode> mode_request_;
    std::optional<bool> cursor_request_;
    bool answered_ = false;
    bool answer_ok_ = false;
    std::string answer_why_;
    bool ended_ = false;
    std::function<void()> waker_;
    std::atomic<bool> wake_sent_{false};
};

}  // namespace pc

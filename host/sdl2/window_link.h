// What the machine's thread and the window's thread share, and nothing more.
//
// The machine's thread (the program) publishes frames, takes input and asks
// for mode changes; the window's thread (SDL's, the process's main thread)
// owns the window, shows frames and gathers input. Frames and input pass
// without either side waiting (FrameExchange, InputQueue). Only a mode change
// waits for its answer, as a BIOS call waits for the adapter.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/sdl2/frame_exchange.h"
#include "host/sdl2/input_queue.h"
#include "pc/host.h"

namespace host {

class WindowLink {
public:
    WindowLink();
    ~WindowLink();
    WindowLink(const WindowLink&) = delete;
    WindowLink& operator=(const WindowLink&) = delete;

    FrameExchange frames;
    InputQueue input;

    // --- The machine's thread ---
    // Asks the window's thread for `mode`; false with the reason when it cannot
    // be shown. Once the window is open, `why` says how it draws (one line).
    bool set_mode(pc::VideoMode mode, std::string& why);
    // After frames.publish(): wakes the window's thread if it sleeps. (Never
    // through SDL's own wake-up, an event sent to the window over a second X
    // connection: a window closed meanwhile makes that a fatal BadWindow.)
    void frame_published() { wake(); }
    // The text screen, when the window shows it: kept under the lock (it
    // changes seldom), and the window's thread woken.
    void publish_text(const pc::TextFrame& frame);
    void set_cursor(bool shown);
    void set_title(std::string title);
    // Whether a recording runs, for the window's title.
    void show_recording(bool on);
    // A line the title shows for a few seconds (what F10 did).
    void confirm(std::string line);
    // F10 was pressed in the window since the last call.
    bool take_record_key() { return record_key_.exchange(false); }
    // Shift+F10 was pressed in the window since the last call.
    bool take_keep_last_key() { return keep_last_key_.exchange(false); }
    // The program has returned (or failed): the window's thread winds up.
    void end();
    // The window is lost (any thread): mode requests fail from now on, one
    // waiting for its answer included, and input waits end.
    void abandon();

    // --- The window's thread ---
    struct Work {
        std::optional<pc::VideoMode> mode;  // answer with answer_mode()
        std::optional<bool> cursor;
        std::optional<std::string> title;
        std::optional<bool> recording;
        std::optional<std::string> confirmation;
        bool ended = false;
    };
    Work take_work();
    void answer_mode(bool ok, std::string why);
    // Sleeps until there is work or a new frame, or `also_fd` (say, the X
    // connection) has something to read, for at most `timeout_ms` (-1: no limit).
    void wait_for_work(int timeout_ms, int also_fd = -1);
    void press_record_key() { record_key_ = true; }
    void press_keep_last_key() { keep_last_key_ = true; }
    // The newest text screen into `pixels` and `dac` when one was published
    // since the last take.
    bool take_text(std::vector<uint8_t>& pixels, std::array<pc::DacColor, 256>& dac);

private:
    void wake();
    void poke_fd();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<pc::VideoMode> mode_request_;
    std::optional<bool> cursor_request_;
    std::optional<std::string> title_request_;
    std::optional<bool> recording_request_;
    std::optional<std::string> confirmation_request_;
    std::atomic<bool> record_key_{false};
    std::atomic<bool> keep_last_key_{false};
    std::vector<uint8_t> text_pixels_;
    std::array<pc::DacColor, 256> text_dac_{};
    bool text_fresh_ = false;
    bool answered_ = false;
    bool answer_ok_ = false;
    std::string answer_why_;
    bool ended_ = false;
    bool abandoned_ = false;
    bool poked_ = false;  // something happened since the window's thread last waited
    int wake_fd_ = -1;    // an eventfd, readable while poked: the thread sleeps in poll()
};

}  // namespace host

// What the machine's thread and the terminal's drawing thread share.
//
// The machine publishes finished frames and asks for the screen; the drawing
// thread (the process's main thread) owns standard output while the picture
// is shown, takes the newest frame whenever the terminal has taken the last
// one, and never queues: a frame published while it writes replaces the one
// before. Publishing copies one frame under a lock the drawing thread holds
// only to copy the frame out, so the machine never waits for the terminal.
// Only taking or giving back the screen waits, as a BIOS mode set waits.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "pc/host.h"

namespace host {

using TerminalFrame = pc::FrameCopy;

class TerminalLink {
public:
    // --- The machine's thread ---
    void publish(const pc::Frame& frame);
    // Takes the screen for the picture (true) or gives it back to the console's
    // text; returns once the drawing thread has done so.
    void show_picture(bool shown);
    // The program has returned: the drawing thread winds up.
    void end();
    // Takes the terminal's answers to the drawing thread's "drained?" question
    // (ESC [ 0 n) out of `n` bytes read from standard input; the rest's length.
    size_t take_replies(uint8_t* bytes, size_t n);

    // --- The drawing thread ---
    struct Work {
        bool shown = false;         // the picture is to be on screen
        bool show_changed = false;  // answer with screen_switched()
        bool frame = false;         // a frame was published since the last take
        bool ended = false;
        int replies = 0;  // answers of the terminal since the last wait
    };
    // Waits until there is work, for at most `timeout_ms`.
    Work wait(int timeout_ms);
    // Copies the newest frame out.
    void take(TerminalFrame& out);
    void screen_switched();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    TerminalFrame frame_;
    bool fresh_ = false;
    bool shown_ = false;
    bool switched_ = true;  // the drawing thread has done what shown_ says
    bool ended_ = false;
    int replies_ = 0;
};

// What the drawing thread asks the terminal after each batch, and its answer:
// the answer comes once the terminal has read everything before it.
inline constexpr char kDrainedQuestion[] = "\x1b[5n";
inline constexpr char kDrainedAnswer[] = "\x1b[0n";

}  // namespace host

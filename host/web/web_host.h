// The host the program sees in a web page (WebAssembly, one thread).
//
// The program runs on the browser's own thread; every wait (a key wait, a
// delay, the retrace, the port-60h pacing) sleeps through Asyncify, which
// returns to the browser's event loop and comes back when the time is up, so
// the page keeps drawing and taking keys while the machine keeps its own
// 70.086 Hz. present() turns the frame into RGBA through a 256-entry table of
// the DAC's colours made once a present, and only when the indexes or the
// colours changed; the page draws the newest on its canvas at its next
// animation frame (page.js).
// Keys come from the page's keyboard events as set-1 scan codes and ASCII,
// translated in page.js exactly as the window host translates its keys.
// Text mode is the page's console: what the program prints is shown there.
// The sound, 48 kHz mono as the machine mixes it, is handed to the page as it
// comes (page_sound.js plays it and records it beside the video).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/clock.h"
#include "pc/host.h"

namespace host {

// The machine's time in the page: the browser's monotonic clock, and sleeps
// that yield to the browser.
class PageClock final : public pc::Clock {
public:
    PageClock();
    uint64_t now_ns() const override;
    void wait_until(uint64_t deadline_ns) override;
    int64_t calendar_seconds() const override;

private:
    double start_ms_;
};

class WebHost final : public pc::Host {
public:
    WebHost();

    pc::Clock& clock() override { return clock_; }
    bool set_mode(pc::VideoMode mode, std::string& why) override;
    void present(const pc::Frame& frame) override;
    void pump(pc::InputSink& sink) override;
    void wait_input(uint64_t timeout_ns) override;
    bool input_ended() const override { return false; }
    bool has_mouse() const override { return false; }
    // The machine's sound goes to the page's Web Audio (page_sound.js), which
    // plays it once the page has had its first key or tap, as browsers require.
    bool wants_sound() const override { return true; }
    void play_samples(const int16_t* samples, size_t count) override;
    void write_stdout(std::string_view text) override;
    void write_diagnostic(std::string_view text) override;
    void set_title(std::string_view title) override;  // the page's title

    // From the page's keyboard events (see page.js). `ascii` < 0: no keystroke.
    void key_down(int scan, bool extended, int ascii);
    void key_up(int scan, bool extended);

    // The frame for the page: 320 × 200 RGBA, and whether it changed since last asked.
    const uint8_t* rgba() const { return rgba_.data(); }
    bool take_frame();

    // The first `count` presented frames' hashes, for a page that checks them
    // against the headless machine's: FNV-1a over each pixel's 6-bit R, G and
    // B through the DAC, as "<frame> <16 hex digits>" lines, frames counted from 1.
    void hash_frames(uint32_t count) { hash_count_ = count; }
    const std::string& frame_hashes() const { return frame_hashes_; }

private:
    struct Key {
        bool down;
        uint8_t scan;
        bool extended;
        int ascii;
    };

    PageClock clock_;
    pc::VideoMode mode_ = pc::VideoMode::Text;
    std::vector<Key> keys_;
    std::array<uint8_t, pc::kScreenBytes * 4> rgba_{};
    std::array<uint8_t, pc::kScreenBytes> indexes_{};  // of the frame in rgba_
    std::array<uint32_t, 256> colours_{};  // RGBA in memory order, of the frame in rgba_
    bool fresh_ = false;
    bool drawn_ = false;  // rgba_ holds a frame
    uint64_t presented_ = 0;
    uint32_t hash_count_ = 0;
    std::string frame_hashes_;
};

}  // namespace host

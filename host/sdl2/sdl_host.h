// The host that shows mode 13h in an SDL window and keeps the terminal for text mode.
//
// Text mode is the terminal the program was started from: output goes to
// standard output and keys come from standard input (raw, see
// host/terminal). Mode 13h opens a window; keys, the mouse and closing the
// window come from it, translated to what the PC's keyboard and BIOS report.
// A few keys belong to the host and never reach the program: Alt+Enter and
// F11 toggle full screen, F12 saves the frame as a PNG in the current folder.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>

#include "host/sdl2/sdl_view.h"
#include "host/terminal/terminal_input.h"
#include "pc/clock.h"
#include "pc/host.h"

union SDL_Event;
struct SDL_KeyboardEvent;

namespace pc {

class SdlHost final : public Host {
public:
    explicit SdlHost(std::string title = "Wave demo");
    ~SdlHost() override = default;

    // Unpaced, the machine offers frames as fast as it draws them; only the
    // latest is shown, at most once per display refresh.
    void set_unpaced(bool unpaced) { unpaced_ = unpaced; }

    Clock& clock() override { return clock_; }
    bool set_mode(VideoMode mode, std::string& why) override;
    void present(const Frame& frame) override;
    void pump(InputSink& sink) override;
    void wait_input(uint64_t timeout_ns) override;
    bool input_ended() const override { return mode_ == VideoMode::Text && terminal_.ended(); }
    bool has_mouse() const override { return true; }
    void show_pointer(bool shown) override;
    void write_stdout(std::string_view text) override;
    void write_diagnostic(std::string_view text) override;

private:
    bool graphics() const { return mode_ == VideoMode::Graphics && view_.is_open(); }
    void render_if_due();
    void handle(const SDL_Event& event, InputSink& sink);
    void key_down(const SDL_KeyboardEvent& key, InputSink& sink);
    void key_up(const SDL_KeyboardEvent& key, InputSink& sink);
    void release(int sdl_scancode, InputSink& sink);
    void text(const char* utf8, InputSink& sink);
    void save_screenshot();

    std::string title_;
    RealClock clock_;
    TerminalInput terminal_;
    SdlView view_;
    VideoMode mode_ = VideoMode::Text;
    bool unpaced_ = false;
    bool pointer_shown_ = false;

    // The latest frame presented, kept for the rate limit, redraws and screenshots.
    std::array<uint8_t, 320 * 200> pixels_{};
    std::array<DacColor, 256> dac_{};
    uint8_t pixel_mask_ = 0xFF;
    bool have_frame_ = false;
    bool frame_pending_ = false;
    uint64_t next_render_ns_ = 0;
    uint64_t refresh_ns_ = 0;

    uint8_t last_scan_ = 0;         // of the latest key down, for its text
    uint8_t buttons_ = 0;           // PC order: left, right, middle
    std::bitset<512> host_keys_down_;  // their releases are not the program's either
    std::bitset<512> made_this_pump_;
    int deferred_release_ = -1;  // SDL scancode of a release held for the next pump
};

}  // namespace pc

// The window's side of the window host: the process's main thread.
//
// It owns everything of SDL's: the window, the renderer, the event queue. It
// opens and closes the window when the machine asks (WindowLink), shows the
// newest frame the machine has published whenever the display can take one,
// and turns SDL's events into the PC's input, queued for the machine. A few
// keys are the window's own and never reach the program: Alt+Enter and F11
// toggle full screen, F12 saves the frame on screen as a PNG in the current folder, F9 opens
// the inspector (machine_window.h), F8 mutes and unmutes the sound (the title
// says "(muted)"; the listener's choice, saved nowhere).
//
// Presentation (`machine`, the default): the machine keeps its own 70.086 Hz;
// each frame is shown as it completes, and when a newer one is complete by
// the time the display can take it, the older is never shown. With vsync (on
// by default) a present waits for the display's refresh: no tearing, and on a
// 60 Hz display the newest complete frame at each refresh. `display`: the
// machine's refreshes follow the display's vsync (DisplayClock), so every frame
// is shown exactly once; where the display gives no vsync, it falls back to
// `machine` and says so.
#pragma once

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/sdl2/display_clock.h"
#include "host/sdl2/joysticks.h"
#include "host/sdl2/machine_window.h"
#include "host/sdl2/sdl_view.h"
#include "host/sdl2/window_link.h"
#include "host/sdl2/window_title.h"
#include "host/launch/window_options.h"

union SDL_Event;
struct SDL_KeyboardEvent;

namespace host {

// What the window's thread is told at its start.
struct ViewerSettings {
    std::string title = "Wave demo";
    bool vsync = true;
    Presentation presentation = Presentation::Machine;
    WindowOptions window;  // size, full screen, scaling, screenshots
    // The text screen shown in the window (text_screen_in_window()): the
    // window opens at the start on it and stays open across mode sets.
    bool text_in_window = false;
};

class WindowThread {
public:
    // `display_clock` is the machine's clock in the `display` presentation
    // (null otherwise); the thread drives it with the display's vsyncs.
    // `inspector` (may be null) is what F9's inspector shows and steers.
    WindowThread(WindowLink& link, ViewerSettings settings, DisplayClock* display_clock,
                 MachineWindowLink* inspector = nullptr);

    // Serves the machine until the program ends. Call on the thread that started SDL video.
    void run();
    // The window's size, place and full screen when it last closed (none if it never opened).
    const std::optional<WindowPlacement>& last_placement() const { return last_placement_; }
    // F8's state, read by the sound's layer on the machine's thread (audio_out.h).
    const std::atomic<bool>& sound_muted() const { return muted_; }

private:
    void serve(const WindowLink::Work& work);
    void open_window();
    // Opens the window on the text screen; false when it cannot be had (said).
    bool open_on_text();
    // Shows the newest text screen when it is new or the window needs it.
    void show_text();
    void present_for_display();
    void handle(const SDL_Event& event);
    void key_down(const SDL_KeyboardEvent& key);
    void key_up(const SDL_KeyboardEvent& key);
    void text(const char* utf8);
    void save_screenshot();
    // F12 while the window shows the text screen: its 720 × 400 picture.
    void save_text_screenshot();
    void say_saved(const std::string& path, const std::string& error);
    void close_window();
    // Until a frame, a request or an event of the window's arrives.
    void sleep_until_woken();
    std::string shown_title() const;
    void refresh_title();  // sets the title when what it says changed

    WindowLink& link_;
    ViewerSettings options_;
    std::optional<MachineWindow> inspector_;
    Joysticks joysticks_;  // the game port's sticks, from the window's start
    DisplayClock* display_clock_;
    SdlView view_;
    bool pointer_shown_ = false;
    bool redraw_ = false;          // exposed, resized: show the front frame again
    void* x11_display_ = nullptr;  // the window's X connection, to sleep on
    WindowTitle title_;
    std::string title_set_;  // the title last given to the window
    std::atomic<bool> muted_{false};
    std::optional<WindowPlacement> last_placement_;

    bool showing_text_ = false;  // the window shows the text screen now
    bool have_text_ = false;     // one was published
    std::vector<uint8_t> text_pixels_;
    std::array<pc::DacColor, 256> text_dac_{};

    // Vsync detection for the `display` presentation.
    bool vsync_checked_ = false;
    bool vsync_real_ = false;
    int presents_timed_ = 0;
    uint64_t last_present_ns_ = 0;
    static constexpr int kTimedPresents = 24;
    uint64_t intervals_[kTimedPresents] = {};

    uint8_t last_scan_ = 0;            // of the latest key down, for its text
    uint8_t buttons_ = 0;              // PC order: left, right, middle
    std::bitset<512> host_keys_down_;  // their releases are not the program's either
};

}  // namespace host

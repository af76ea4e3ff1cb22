// The window that shows mode 13h: the SDL window and what draws into it.
//
// The window is made once, hidden, with the flags its path needs, and shown
// when the path is settled: no flash, one window for tools to find. The path
// (presenter.h): the GL program on a real GPU; on a software rasteriser, or
// without GL, the software scaler into the window's own surface (`renderer`
// in WindowOptions forces one). Both draw the frame in one pass through
// per-column and per-row tables made once per drawable size (frame_scaler.h).
// The drawable is measured in real pixels, so HiDPI screens get full
// resolution. Used by the window's thread only. With GL, presents wait for the
// display's vsync unless told not to; the window's surface has none.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/sdl2/frame_scaler.h"
#include "host/sdl2/presenter.h"
#include "host/sdl2/window_geometry.h"
#include "host/launch/window_options.h"
#include "pc/host.h"

struct SDL_Window;

namespace host {

class SdlView {
public:
    SdlView() = default;
    ~SdlView() { close(); }
    SdlView(const SdlView&) = delete;
    SdlView& operator=(const SdlView&) = delete;

    // Opens the window (SDL video must be running) at the size, place and
    // full screen `window` asks for, or the defaults; false with the reason in `why`.
    bool open(const std::string& title, bool vsync, const WindowOptions& window, std::string& why);
    void close();
    bool is_open() const { return window_ != nullptr; }
    // SDL's id of the window, 0 while closed.
    uint32_t window_id() const;

    void show(const pc::Frame& frame);
    // The text screen, in the same 4:3 rectangle as the frame.
    void show_text(const pc::TextFrame& frame);
    // The window was exposed: the next show() draws all of it again.
    void redraw();
    // After the window's size changed: held to its display, memory given back.
    void resized();
    // After it moved.
    void moved();
    // Its size and place out of full screen, and whether it is in full screen.
    struct Placement {
        int width = 0, height = 0, x = 0, y = 0;
        bool fullscreen = false;
    };
    Placement placement() const;
    void toggle_fullscreen();
    // Whether presents wait for the display's refresh, from now on.
    void set_vsync(bool on);
    void set_title(const std::string& title);
    // One line saying how frames reach the screen.
    std::string description() const;
    // Whether the GL program draws the frames (else the software scaler).
    bool draws_with_gl() const { return gl_; }
    // The window's X connection (a Display*), null on other video drivers.
    void* x11_display() const;
    void show_cursor(bool shown);
    // The frame pixel under a window position (window coordinates, as in mouse events).
    FramePoint frame_point(int window_x, int window_y) const;
    // One refresh of the display the window is on.
    uint64_t refresh_interval_ns() const;

private:
    // `no_gl`: why GL was not tried, when it was not.
    bool choose_presenter(bool vsync, const WindowOptions& window, bool with_gl,
                          const std::string& no_gl, std::string& why);
    Rect dest_for(Size out) const;
    // The tables for the drawable's size now, remade when it changed.
    const ScalerTables& tables();

    SDL_Window* window_ = nullptr;
    std::unique_ptr<Presenter> presenter_;
    bool gl_ = false;
    ScalerTables tables_;
    Size tables_for_{-1, -1};
    ScalerTables text_tables_;
    Size text_tables_for_{-1, -1};
    int64_t last_area_ = 0;
    Scaling scaling_ = Scaling::Sharp;
    Look look_ = Look::Plain;
    Placement windowed_;  // the last size and place out of full screen
    bool trim_memory_ = false;
};

// SDL's video for as long as it is held, on a display the user can see.
class SdlVideo {
public:
    SdlVideo() = default;
    ~SdlVideo();
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
    // False with the reason (one line) when there is no display to show a window on.
    bool start(std::string& why);

private:
    bool started_ = false;
};

}  // namespace host

// The window that shows mode 13h: SDL window, renderer and the scaling.
//
// Only the 320 × 200 frame is uploaded, to a streaming texture. Where the
// letterboxed 4:3 rectangle of the drawable is a whole multiple of the frame,
// one nearest-neighbour pass draws it. Otherwise the frame is blown up by whole
// factors (nearest) into a render target at least as large as the rectangle
// and smoothed (linear) into it, so every emulated pixel keeps a crisp, even
// cell; past 4096 pixels a side that target would cost more memory than its
// blending is worth, and the single nearest pass draws it instead. The drawable
// is measured in real pixels, so HiDPI screens get full resolution. Used by the
// window's thread only. Presents wait for the display's vsync unless told not to.
#pragma once

#include <cstdint>
#include <string>

#include "host/sdl2/window_geometry.h"
#include "host/sdl2/window_options.h"
#include "pc/host.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace pc {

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

    void show(const Frame& frame);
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
    // Bytes held by the intermediate texture (0 when the frame is drawn in one pass).
    uint64_t intermediate_bytes() const;
    void show_cursor(bool shown);
    // The frame pixel under a window position (window coordinates, as in mouse events).
    FramePoint frame_point(int window_x, int window_y) const;
    // One refresh of the display the window is on.
    uint64_t refresh_interval_ns() const;

private:
    // The nearest-neighbour target for `factors`, recreated when they change.
    SDL_Texture* sharp_target(Size factors);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* frame_ = nullptr;
    SDL_Texture* sharp_ = nullptr;
    Size sharp_factors_{0, 0};
    Size max_texture_{0, 0};
    int64_t last_area_ = 0;
    Scaling scaling_ = Scaling::Sharp;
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

}  // namespace pc

// The window that shows mode 13h: SDL window, renderer and the two-stage scaling.
//
// A streaming texture takes the converted frame; it is blown up by whole
// factors with nearest-neighbour sampling into a render target, which is then
// smoothed (linear) into the letterboxed 4:3 rectangle of the drawable. The
// drawable is measured in real pixels, so HiDPI screens get full resolution.
// No vsync: the machine paces itself at the adapter's 70 Hz.
#pragma once

#include <cstdint>
#include <string>

#include "host/sdl2/window_geometry.h"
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

    // Starts SDL video and opens the window; false with the reason in `why`.
    bool open(const std::string& title, std::string& why);
    // Closes the window and stops SDL video.
    void close();
    bool is_open() const { return window_ != nullptr; }

    void show(const Frame& frame);
    void toggle_fullscreen();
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
    bool video_started_ = false;
};

}  // namespace pc

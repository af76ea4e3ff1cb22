#include "host/sdl2/sdl_view.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include <malloc.h>

#include <SDL.h>

#include "host/sdl2/frame_conversion.h"
#include "host/sdl2/window_place.h"

namespace pc {

namespace {

bool has_env(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
}

// Starts SDL video on a display the user can see; false with the reason.
// Left to itself SDL falls back to drivers that show nothing (offscreen,
// dummy) and lets libraries print to stderr while it probes, so unless the
// user picked a driver with SDL_VIDEODRIVER only the ones that can work are tried.
bool start_video(std::string& why) {
    const bool chosen = has_env("SDL_VIDEODRIVER");
    const bool x11 = has_env("DISPLAY");
    const bool wayland = has_env("WAYLAND_DISPLAY");
    if (!chosen) {
        if (!x11 && !wayland) {
            why = "no display available (DISPLAY is not set)";
            return false;
        }
        if (!wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        const char* display = std::getenv("DISPLAY");
        why = x11 && display != nullptr
                  ? "cannot open display " + std::string(display) + ": " + SDL_GetError()
                  : std::string("cannot start video: ") + SDL_GetError();
        return false;
    }
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!chosen && (driver == "offscreen" || driver == "dummy")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        why = "no display available (only SDL's " + driver + " driver started)";
        return false;
    }
    return true;
}

}  // namespace

SdlVideo::~SdlVideo() {
    if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlVideo::start(std::string& why) {
    if (started_) return true;
    // Our terminal handlers restore the console on Ctrl+C; SDL must not take the signals.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    started_ = start_video(why);
    return started_;
}

bool SdlView::open(const std::string& title, bool vsync, const WindowOptions& window,
                   std::string& why) {
    if (is_open()) return true;
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, vsync ? "1" : "0");
    scaling_ = window.scaling;
    // Placed first with no frame known (the frame's top left lands there),
    // then again once the window manager has framed it.
    const std::vector<Rect> displays = usable_displays();
    const Rect primary = displays.empty() ? Rect{0, 0, 0, 0} : displays.front();
    const bool asked = window.width && window.height;
    const Size size =
        asked ? Size{*window.width, *window.height} : default_window_size(primary.w, primary.h);
    std::optional<Point> at;
    if (window.x && window.y) at = Point{*window.x, *window.y};
    const Rect first = place_window(size, at, {}, displays, !asked);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (window.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(title.c_str(), first.x, first.y, first.w, first.h, flags);
    if (window_ != nullptr) {
        SDL_SetWindowMinimumSize(window_, kMinimumWindow.w, kMinimumWindow.h);
        const Uint32 flags = SDL_RENDERER_TARGETTEXTURE | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
        renderer_ = SDL_CreateRenderer(window_, -1, flags);
        if (renderer_ == nullptr)
            renderer_ = SDL_CreateRenderer(window_, -1, vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
        if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    }
    if (renderer_ != nullptr) {
        frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   kFrameWidth, kFrameHeight);
    }
    if (frame_ == nullptr) {
        why = std::string("cannot open the window: ") + SDL_GetError();
        close();
        return false;
    }
    SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest);
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0)
        max_texture_ = {info.max_texture_width, info.max_texture_height};
    SDL_StartTextInput();
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    SDL_PumpEvents();  // lets the window manager frame the window
    const Rect placed =
        window.fullscreen ? first : settle_window_place(window_, size, at, displays, !asked);
    windowed_ = {placed.w, placed.h, placed.x, placed.y, false};
    resized();
    moved();
    return true;
}

void SdlView::close() {
    if (sharp_ != nullptr) SDL_DestroyTexture(sharp_);
    if (frame_ != nullptr) SDL_DestroyTexture(frame_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    sharp_ = frame_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    sharp_factors_ = {0, 0};
}

SDL_Texture* SdlView::sharp_target(Size factors) {
    if (sharp_ != nullptr && factors.w == sharp_factors_.w && factors.h == sharp_factors_.h)
        return sharp_;
    if (sharp_ != nullptr) SDL_DestroyTexture(sharp_);
    sharp_ = nullptr;
    sharp_factors_ = {0, 0};
    if (factors.w * kFrameWidth > max_texture_.w || factors.h * kFrameHeight > max_texture_.h)
        return nullptr;
    sharp_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                               kFrameWidth * factors.w, kFrameHeight * factors.h);
    if (sharp_ == nullptr) return nullptr;
    sharp_factors_ = factors;
    SDL_SetTextureScaleMode(sharp_, SDL_ScaleModeLinear);
    return sharp_;
}

uint64_t SdlView::intermediate_bytes() const {
    return sharp_ == nullptr
               ? 0
               : uint64_t{4} * kFrameWidth * sharp_factors_.w * kFrameHeight * sharp_factors_.h;
}

void SdlView::show(const Frame& frame) {
    if (!is_open()) return;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(frame_, nullptr, &pixels, &pitch) == 0) {
        convert_frame_argb(frame, pixels, static_cast<size_t>(pitch));
        SDL_UnlockTexture(frame_);
    }
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    const Rect dest =
        scaling_ == Scaling::Integer ? integer_rect(out_w, out_h) : letterbox_4_3(out_w, out_h);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (dest.w > 0 && dest.h > 0) {  // not minimised
        const SDL_Rect to{dest.x, dest.y, dest.w, dest.h};
        // Integer scaling's rows are whole multiples; its columns (5/6 of the
        // row factor) get the sharp path's even cells.
        const ScalePlan plan =
            scaling_ != Scaling::Nearest
                ? plan_scaling(dest, {max_texture_.w, max_texture_.h}, kMaxIntermediateSide)
                : ScalePlan{{0, 0}};  // nearest: one nearest pass
        SDL_Texture* source = frame_;
        if (plan.intermediate.w > 0) {
            SDL_Texture* sharp = sharp_target(plan.intermediate);
            if (sharp != nullptr && SDL_SetRenderTarget(renderer_, sharp) == 0) {
                SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
                SDL_SetRenderTarget(renderer_, nullptr);
                source = sharp;
            }
        } else if (sharp_ != nullptr) {
            SDL_DestroyTexture(sharp_);  // give its memory back
            sharp_ = nullptr;
            sharp_factors_ = {0, 0};
        }
        SDL_RenderCopy(renderer_, source, nullptr, &to);
    }
    SDL_RenderPresent(renderer_);
    if (trim_memory_) {
        trim_memory_ = false;
        malloc_trim(0);
    }
}

void SdlView::resized() {
    if (!is_open()) return;
    // A window larger than its display shows nothing more, but its drawable
    // costs the renderer several buffers of its size (3 GB at 16000 × 16000):
    // it is held to the display's size, as a window manager would.
    SDL_Rect bounds{0, 0, 0, 0};
    const int display = SDL_GetWindowDisplayIndex(window_);
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0 && bounds.w > 0 &&
        bounds.h > 0) {
        SDL_SetWindowMaximumSize(window_, bounds.w, bounds.h);
        if (w > bounds.w || h > bounds.h)
            SDL_SetWindowSize(window_, std::min(w, bounds.w), std::min(h, bounds.h));
    }
    // Buffers of a larger size are freed by now; give their memory back.
    if (int64_t{w} * h < last_area_) trim_memory_ = true;
    last_area_ = int64_t{w} * h;
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) == 0) {
        SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
    }
}

void SdlView::moved() {
    if (is_open() && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) == 0) {
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    }
}

SdlView::Placement SdlView::placement() const {
    Placement p = windowed_;
    p.fullscreen = is_open() && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    return p;
}

void SdlView::set_vsync(bool on) {
    if (is_open()) SDL_RenderSetVSync(renderer_, on ? 1 : 0);
}

void SdlView::toggle_fullscreen() {
    if (!is_open()) return;
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlView::set_title(const std::string& title) {
    if (is_open()) SDL_SetWindowTitle(window_, title.c_str());
}

void SdlView::show_cursor(bool shown) {
    if (is_open()) SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

FramePoint SdlView::frame_point(int window_x, int window_y) const {
    if (!is_open()) return {0, 0};
    int win_w = 0, win_h = 0, out_w = 0, out_h = 0;
    SDL_GetWindowSize(window_, &win_w, &win_h);
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    if (win_w <= 0 || win_h <= 0) return {0, 0};
    // Window coordinates are in points; the letterbox is in drawable pixels.
    const double x = (window_x + 0.5) * out_w / win_w;
    const double y = (window_y + 0.5) * out_h / win_h;
    return pc::frame_point(
        scaling_ == Scaling::Integer ? integer_rect(out_w, out_h) : letterbox_4_3(out_w, out_h), x,
        y);
}

uint64_t SdlView::refresh_interval_ns() const {
    constexpr int kDefaultHz = 60;
    int hz = kDefaultHz;
    SDL_DisplayMode mode{};
    if (is_open()) {
        const int display = SDL_GetWindowDisplayIndex(window_);
        if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 &&
            mode.refresh_rate > 0) {
            hz = mode.refresh_rate;
        }
    }
    return 1'000'000'000u / static_cast<uint64_t>(hz);
}

}  // namespace pc

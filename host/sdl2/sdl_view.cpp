#include "host/sdl2/sdl_view.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include <malloc.h>

#include <SDL.h>

#include <SDL_syswm.h>

#include "host/sdl2/frame_conversion.h"
#include "host/sdl2/gl_choice.h"
#include "host/sdl2/gl_presenter.h"
#include "host/sdl2/software_presenter.h"
#include "host/sdl2/text_picture.h"
#include "host/sdl2/window_place.h"
#include "host/terminal/notes.h"

namespace host {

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
    // On X11 the software path draws into the window's own surface, shared
    // memory the server reads, never into a texture of SDL's renderer. Other
    // drivers may have no surface of their own: SDL gives them one through
    // its renderer.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (started_ && driver != nullptr && std::string(driver) == "x11")
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return started_;
}

bool SdlView::open(const std::string& title, bool vsync, const WindowOptions& window,
                   std::string& why) {
    if (is_open()) return true;
    scaling_ = window.scaling;
    look_ = window.look;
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
    // Hidden until the path is chosen, so it is shown once, as it stays.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (window.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const GlChoice gl = choose_gl(window.renderer, address_space_limit(), gpu_facts());
    if (gl.refused) {
        why = "cannot draw the window with GL: " + gl.why;
        return false;
    }
    const bool try_gl = gl.try_gl;
    if (try_gl) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    }
    window_ = SDL_CreateWindow(title.c_str(), first.x, first.y, first.w, first.h,
                               flags | (try_gl ? SDL_WINDOW_OPENGL : 0));
    const bool with_gl = try_gl && window_ != nullptr;
    if (window_ == nullptr && try_gl && window.renderer == Renderer::Auto) {  // no GL at all
        window_ = SDL_CreateWindow(title.c_str(), first.x, first.y, first.w, first.h, flags);
    }
    if (window_ == nullptr || !choose_presenter(vsync, window, with_gl, gl.why, why)) {
        if (why.empty()) why = std::string("cannot open the window: ") + SDL_GetError();
        close();
        return false;
    }
    // Said when asked for, and when it is not the path asked for (once, with why).
    if (window.verbose || (window.renderer == Renderer::Auto && !gl.try_gl && !gl.quiet))
        note(presenter_->description());
    SDL_SetWindowMinimumSize(window_, kMinimumWindow.w, kMinimumWindow.h);
    SDL_ShowWindow(window_);
    SDL_StartTextInput();
    SDL_PumpEvents();  // lets the window manager frame the window
    const Rect placed =
        window.fullscreen ? first : settle_window_place(window_, size, at, displays, !asked);
    windowed_ = {placed.w, placed.h, placed.x, placed.y, false};
    resized();
    moved();
    return true;
}

uint32_t SdlView::window_id() const {
    return window_ ? SDL_GetWindowID(window_) : 0;
}

bool SdlView::choose_presenter(bool vsync, const WindowOptions& window, bool with_gl,
                               const std::string& no_gl, std::string& why) {
    std::string reason;
    if (with_gl) {
        std::string gl_why;
        std::unique_ptr<GlPresenter> gl = GlPresenter::create(window_, vsync, window.look, gl_why);
        if (gl != nullptr && (window.renderer == Renderer::Gl || !gl->software_rasteriser())) {
            gl->clear();
            presenter_ = std::move(gl);
            gl_ = true;
            return true;
        }
        if (window.renderer == Renderer::Gl) {
            why = "cannot draw the window with GL: " + gl_why;
            return false;
        }
        reason = gl != nullptr ? "GL renders in software, on " + gl->renderer() : gl_why;
    } else if (!no_gl.empty()) {
        reason = no_gl;
    } else {
        reason = "no GL";
    }
    presenter_ = std::make_unique<SoftwarePresenter>(window_, reason);
    gl_ = false;
    return true;
}

void SdlView::close() {
    presenter_.reset();
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    window_ = nullptr;
    tables_for_ = {-1, -1};
    text_tables_for_ = {-1, -1};
}

std::string SdlView::description() const {
    return presenter_ != nullptr ? presenter_->description() : "window: not open";
}

void* SdlView::x11_display() const {
    if (!is_open()) return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    return info.info.x11.display;
}

Rect SdlView::dest_for(Size out) const {
    return scaling_ == Scaling::Integer ? integer_rect(out.w, out.h) : letterbox_4_3(out.w, out.h);
}

const ScalerTables& SdlView::tables() {
    const Size out = presenter_->output_size();
    if (out.w != tables_for_.w || out.h != tables_for_.h) {
        const uint64_t serial = tables_.serial + 1;
        tables_ = make_scaler_tables(dest_for(out), scaling_, look_);
        tables_.serial = serial;
        tables_for_ = out;
    }
    return tables_;
}

void SdlView::show(const pc::Frame& frame) {
    if (!is_open()) return;
    presenter_->show(frame, tables());
    if (trim_memory_) {
        trim_memory_ = false;
        malloc_trim(0);
    }
}

void SdlView::show_text(const pc::TextFrame& frame) {
    if (!is_open()) return;
    const Size out = presenter_->output_size();
    if (out.w != text_tables_for_.w || out.h != text_tables_for_.h) {
        // Serials of their own (top bit set), never those of the frame's tables.
        const uint64_t serial = (text_tables_.serial + 1) | (uint64_t{1} << 63);
        text_tables_ = make_text_tables(letterbox_4_3(out.w, out.h), scaling_);
        text_tables_.serial = serial;
        text_tables_for_ = out;
    }
    presenter_->show_text(frame, text_tables_);
}

void SdlView::redraw() {
    if (presenter_ != nullptr) presenter_->invalidate();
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
    if (is_open()) presenter_->set_vsync(on);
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
    int win_w = 0, win_h = 0;
    SDL_GetWindowSize(window_, &win_w, &win_h);
    const Size out = presenter_->output_size();
    if (win_w <= 0 || win_h <= 0) return {0, 0};
    // Window coordinates are in points; the letterbox is in drawable pixels.
    const double x = (window_x + 0.5) * out.w / win_w;
    const double y = (window_y + 0.5) * out.h / win_h;
    return host::frame_point(dest_for(out), x, y);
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

}  // namespace host

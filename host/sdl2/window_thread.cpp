/*
 * Runs the window's side of the link: one loop takes requests, handles SDL's events, draws and
 * sleeps. Each turn of run() serves the requests first, then passes the events to handle(), then
 * draws in one of three ways: the text screen, a present for every display refresh, or a frame
 * only when it is new or needs redrawing. redraw_ carries that need from the events to the
 * drawing. open_window() resets what belongs to a single window, and close_window() keeps its last
 * placement.
 */
#include "host/sdl2/window_thread.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include <SDL.h>
#include <X11/Xlib.h>

#include "host/sdl2/frame_conversion.h"
#include "host/sdl2/frame_scaler.h"
#include "host/sdl2/key_translation.h"
#include "host/sdl2/screenshot.h"
#include "host/sdl2/text_picture.h"
#include "pc/text_screen.h"
#include "host/terminal/notes.h"
#include "pc/input_status.h"
#include "pc/keyboard.h"

namespace host {

namespace {

// Frames, requests and (on X11) the window's events wake the thread at once.
// Elsewhere SDL's events are looked for this often.
constexpr int kEventPollMs = 4;
// On X11 the thread sleeps in poll(): this is only a backstop.
constexpr int kBackstopMs = 1000;

void say(const std::string& line) {
    note(line);
}

uint64_t ticks_ns() {
    // Not SDL's counter times 10^9: with its nanosecond counter that product
    // wraps after 18 s of uptime.
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

// The backstop, shortened to when the title next changes by itself.
int wait_ms(const WindowTitle& title, int backstop_ms) {
    const uint64_t now = ticks_ns();
    const std::optional<uint64_t> at = title.changes_at(now);
    if (!at) return backstop_ms;
    // The added 1 rounds up, so the thread wakes just after the change and not just before it: 2.5
    // ms ahead gives a wait of 3 ms. The minimum is taken in 64 bits before the cast; a time
    // already past would wrap to a huge number and so give the backstop.
    return int(std::min<uint64_t>((*at - now) / 1'000'000 + 1, uint64_t(backstop_ms)));
}

}  // namespace

// title_ and title_set_ read the member options_, not the moved-from parameter, so the class must
// declare options_ before them. `display_clock` must not be null with Presentation::Display, which
// calls it once the vsync has proved real; without `inspector` the optional stays empty and each
// use of it is tested.
WindowThread::WindowThread(WindowLink& link, ViewerSettings options, DisplayClock* display_clock,
                           MachineWindowLink* inspector)
    : link_(link),
      options_(std::move(options)),
      display_clock_(display_clock),
      title_(options_.title),
      title_set_(options_.title) {
    if (inspector) inspector_.emplace(*inspector, options_.window.verbose);
}

void WindowThread::run() {
    // With no window to show the text, the program is told the window was closed, as if the user
    // had done it.
    if (options_.text_in_window && !open_on_text()) link_.input.window_closed();
    for (;;) {
        const WindowLink::Work work = link_.take_work();
        // Served before `ended` is looked at, so a mode request taken in the same batch still gets
        // the answer its caller waits for.
        serve(work);
        if (work.ended) break;
        refresh_title();
        if (!view_.is_open()) {
            // Without a window there is nothing to draw and no window event to look for, so only
            // the link ends this sleep.
            link_.wait_for_work(-1);
            continue;
        }
        SDL_Event event;
        while (view_.is_open() && SDL_PollEvent(&event) != 0) {
            // The inspector sees an event first, and one it handles does not reach the program.
            if (!inspector_ || !inspector_->handle(event)) handle(event);
        }
        if (!view_.is_open()) continue;
        if (inspector_) inspector_->update();
        if (showing_text_) {
            show_text();
            continue;
        }
        if (options_.presentation == Presentation::Display) {
            // There is no sleep on this path: a present is made every turn, and with vsync its
            // wait sets the loop's pace.
            present_for_display();
            continue;
        }
        const bool fresh = link_.frames.take();
        // Read and cleared even when a fresh frame came, or the flag would cause a second,
        // needless drawing of that frame on the next turn.
        const bool again = std::exchange(redraw_, false);
        if (again) view_.redraw();
        if (fresh || again) {
            view_.show(link_.frames.front().view());  // waits for the vsync, if any
        } else {
            sleep_until_woken();
        }
    }
    close_window();
    link_.input.interrupt();
}

bool WindowThread::open_on_text() {
    std::string why;
    // An open window is kept when the program goes from graphics to text; open_window() below
    // still runs, to start the keys, buttons and redraw afresh.
    if (!view_.is_open() && !view_.open(shown_title(), options_.vsync, options_.window, why)) {
        say("pc: cannot show the text screen in a window: " + why + "\n");
        return false;
    }
    open_window();
    showing_text_ = true;
    return true;
}

void WindowThread::show_text() {
    const bool fresh = link_.take_text(text_pixels_, text_dac_);
    // Stays true after the first text screen, because take_text() leaves the buffers alone when
    // nothing is new and they can then be drawn again. Before the first one there is nothing to
    // draw: a redraw asked for is dropped, and the first screen published counts as fresh anyway.
    have_text_ = have_text_ || fresh;
    const bool again = std::exchange(redraw_, false);
    if (have_text_ && (fresh || again)) {
        view_.show_text(pc::TextFrame{text_pixels_.data(), &text_dac_, nullptr});
    } else {
        sleep_until_woken();
    }
}

void WindowThread::sleep_until_woken() {
    auto* display = static_cast<Display*>(x11_display_);
    if (display == nullptr) {
        // With no X connection to poll, SDL's events cannot end the sleep, so it lasts 4 ms at
        // most.
        link_.wait_for_work(std::min(kEventPollMs, wait_ms(title_, kEventPollMs)));
        return;
    }
    // Xlib may hold events it read while we drew (XSync, a buffer swap): those
    // would not wake poll(). The flush also sends what we asked of the server.
    if (XEventsQueued(display, QueuedAfterFlush) > 0) return;
    // Events SDL queued itself while we drew (a size it set, say).
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE) return;
    link_.wait_for_work(wait_ms(title_, kBackstopMs), ConnectionNumber(display));
}

void WindowThread::close_window() {
    if (inspector_ && inspector_->is_open()) inspector_->toggle();
    if (!view_.is_open()) return;
    // The placement has to be read while the window still exists. The X connection's pointer is
    // cleared after the close, so that a later sleep does not poll it.
    const SdlView::Placement p = view_.placement();
    last_placement_ = WindowPlacement{p.width, p.height, p.x, p.y, p.fullscreen};
    view_.close();
    x11_display_ = nullptr;
}

std::string WindowThread::shown_title() const {
    return title_.shown(ticks_ns());
}

void WindowThread::refresh_title() {
    std::string title = shown_title();
    // The loop comes here every turn, so the window system is called only when the text differs
    // from what was last set.
    if (title == title_set_) return;
    title_set_ = std::move(title);
    view_.set_title(title_set_);
}

void WindowThread::serve(const WindowLink::Work& work) {
    if (work.cursor) {
        // Remembered as well as applied: open_window() gives the same setting to a window opened
        // later.
        pointer_shown_ = *work.cursor;
        view_.show_cursor(pointer_shown_);
    }
    if (work.title) {
        options_.title = *work.title;  // kept for a window opened later
        title_.set_program_title(*work.title);
    }
    if (work.recording) title_.set_recording(*work.recording);
    if (work.confirmation) title_.confirm(*work.confirmation, ticks_ns());
    // Titles and confirmations are handled before the mode, so a window opened below starts with
    // the current title.
    refresh_title();
    // Each branch must end in answer_mode(), because the machine's thread stays blocked in
    // set_mode() until it does.
    if (work.mode) {
        if (*work.mode == pc::VideoMode::Graphics) {
            std::string why;
            const bool ok =
                view_.is_open() || view_.open(shown_title(), options_.vsync, options_.window, why);
            if (ok) open_window();
            showing_text_ = false;
            link_.answer_mode(ok, ok ? view_.description() : why);  // how it draws, when open
        } else if (options_.text_in_window) {
            const bool ok = open_on_text();
            link_.answer_mode(ok, ok ? "" : "no window for the text screen");
        } else {
            // Text shown elsewhere needs no window: closing it is the whole change, and it
            // succeeds even if none was open.
            close_window();
            link_.answer_mode(true, "");
        }
    }
}

void WindowThread::open_window() {
    x11_display_ = view_.x11_display();
    joysticks_.start();
    // toggle() would close an inspector that is already open, and this method runs again at every
    // mode change, hence the test.
    if (inspector_ && options_.window.paused && !inspector_->is_open())
        inspector_->toggle(view_.window_id());
    view_.show_cursor(pointer_shown_);
    // The release of a key held when the old window went may never arrive. A mark left over would
    // swallow that key's next release.
    host_keys_down_.reset();
    buttons_ = 0;
    redraw_ = true;
    // A measurement cut short by a mode change starts again from its first present, so no interval
    // spans the change.
    presents_timed_ = 0;
    last_present_ns_ = 0;
}

void WindowThread::present_for_display() {
    // Every refresh is presented, changed or not: the presents' returns are the
    // display's vsyncs, and they are what the machine's refreshes follow.
    link_.frames.take();
    view_.show(link_.frames.front().view());
    const uint64_t now = ticks_ns();
    if (vsync_real_) {
        display_clock_->vsync();
        return;
    }
    if (vsync_checked_) return;
    // First a run of presents with vsync, then a run without. A display with
    // vsync returns once a refresh, and much sooner without it; a renderer
    // that merely takes about a refresh to draw takes as long either way.
    constexpr int kRun = kTimedPresents / 2;
    // The first present only sets the starting time, so 2 × kRun intervals take 2 × kRun + 1
    // presents. Entries 0 to kRun - 1 are timed with vsync and the rest without.
    if (last_present_ns_ != 0) intervals_[presents_timed_++] = now - last_present_ns_;
    last_present_ns_ = now;
    if (presents_timed_ == kRun) view_.set_vsync(false);
    if (presents_timed_ < 2 * kRun) return;
    view_.set_vsync(options_.vsync);

    vsync_checked_ = true;
    // A median ignores a few late presents that would pull an average up. For an even count it
    // takes the upper of the two middle values.
    auto median = [](const uint64_t* first, int n) {
        std::vector<uint64_t> v(first, first + n);
        std::sort(v.begin(), v.end());
        return static_cast<double>(v[v.size() / 2]);
    };
    const double refresh = static_cast<double>(view_.refresh_interval_ns());
    const double with_vsync =
        median(intervals_ + 1, kRun - 1);  // the first may include the window's start
    // Entry kRun is left out because it covers the switch of the vsync.
    const double without = median(intervals_ + kRun + 1, kRun - 1);
    // At 60 Hz a refresh is 16.7 ms: the median with vsync must lie between 12.5 and 20.8 ms, and
    // the one without must be under 0.6 of it, about 10 ms. A renderer that needs 16 ms either way
    // passes the first test and fails the second.
    vsync_real_ = options_.vsync && std::abs(with_vsync - refresh) < 0.25 * refresh &&
                  without < 0.6 * with_vsync;
    if (!vsync_real_) {
        say("pc: the display gives no vsync; frames are presented at the machine's own 70.086 "
            "Hz\n");
        // From the next turn run() takes its other path, which draws only new or damaged frames
        // and sleeps in between.
        options_.presentation = Presentation::Machine;
        return;
    }
    const double display_hz = 1e9 / with_vsync;
    const double machine_hz = 1e9 / static_cast<double>(pc::RetraceTiming::kFrameNs);
    // Within 1 % nothing is said. A 60 Hz display gives 60 / 70.086 = 0.856, reported as 86 % of
    // the speed.
    if (std::abs(display_hz / machine_hz - 1) > 0.01) {
        char line[160];
        std::snprintf(line, sizeof line,
                      "pc: the machine follows the display's %.1f Hz: programs run at %.0f %% of "
                      "their speed\n",
                      display_hz, 100 * display_hz / machine_hz);
        say(line);
    }
}

void WindowThread::handle(const SDL_Event& event) {
    pc::InputSink& sink = link_.input;
    if (joysticks_.handle(event, sink)) return;
    switch (event.type) {
        case SDL_QUIT:
            if (inspector_) inspector_->release();
            sink.window_closed();
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                // With the inspector open, closing the picture's window is no SDL_QUIT.
                case SDL_WINDOWEVENT_CLOSE:
                    // When the last window closes SDL sends SDL_QUIT as well, so without an open
                    // inspector the close is left to that case and not reported twice.
                    if (inspector_ && inspector_->is_open()) {
                        inspector_->release();
                        sink.window_closed();
                    }
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    view_.resized();
                    redraw_ = true;
                    break;
                case SDL_WINDOWEVENT_EXPOSED: redraw_ = true; break;
                case SDL_WINDOWEVENT_MOVED: view_.moved(); break;
                default: break;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET: redraw_ = true; break;
        case SDL_KEYDOWN: key_down(event.key); break;
        case SDL_KEYUP: key_up(event.key); break;
        case SDL_TEXTINPUT: text(event.text.text); break;
        case SDL_MOUSEMOTION: {
            const FramePoint p = view_.frame_point(event.motion.x, event.motion.y);
            sink.pointer(p.x, p.y, buttons_);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            uint8_t bit = 0;
            switch (event.button.button) {
                case SDL_BUTTON_LEFT: bit = 1; break;
                case SDL_BUTTON_RIGHT: bit = 2; break;
                case SDL_BUTTON_MIDDLE: bit = 4; break;
                default: break;
            }
            // The mask holds all buttons now down: left gives 1, then right gives 3, and releasing
            // left leaves 2. Another button has bit 0, so the mask stays as it was, but the
            // position is still sent.
            buttons_ = event.type == SDL_MOUSEBUTTONDOWN ? (buttons_ | bit) : (buttons_ & ~bit);
            const FramePoint p = view_.frame_point(event.button.x, event.button.y);
            sink.pointer(p.x, p.y, buttons_);
            break;
        }
        default: break;
    }
}

void WindowThread::key_down(const SDL_KeyboardEvent& key) {
    pc::InputSink& sink = link_.input;
    const SDL_Scancode sc = key.keysym.scancode;
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    const bool enter = sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER;
    if (sc == SDL_SCANCODE_F8 || sc == SDL_SCANCODE_F9 || sc == SDL_SCANCODE_F10 ||
        sc == SDL_SCANCODE_F11 || sc == SDL_SCANCODE_F12 || (alt && enter)) {
        // Marks the key as the host's until key_up() sees its release. The release alone could not
        // tell: after Alt+Enter, Alt may be up before Enter is.
        host_keys_down_.set(static_cast<size_t>(sc));
        // A held key acts once; otherwise the repeats of F8 would switch the sound off and on.
        if (key.repeat != 0) return;
        if (sc == SDL_SCANCODE_F8) {
            const bool muted = !muted_.load(std::memory_order_relaxed);
            // Load and store are two steps, so the toggle counts on this thread being the only
            // writer. Relaxed order is enough for a flag that announces no other data.
            muted_.store(muted, std::memory_order_relaxed);
            title_.set_muted(muted);
            refresh_title();
        } else if (sc == SDL_SCANCODE_F9) {
            if (inspector_) inspector_->toggle(key.windowID);
        } else if (sc == SDL_SCANCODE_F12) {
            save_screenshot();
        } else if (sc == SDL_SCANCODE_F10 && (key.keysym.mod & KMOD_SHIFT) != 0) {
            link_.press_keep_last_key();  // the machine's side saves the last seconds
        } else if (sc == SDL_SCANCODE_F10) {
            link_.press_record_key();  // the machine's side starts or stops the recording
        } else {
            view_.toggle_fullscreen();
        }
        return;
    }
    // A held key repeats as the keyboard's typematic does: make code and keystroke again.
    const pc::Set1Key set1 = set1_key(sc);
    if (set1.code != 0) {
        if (set1.extended) sink.scancode(pc::scan::kExtended);
        sink.scancode(set1.code);
        // SDL's text event carries no scancode, so text() pairs its characters with the last key
        // pressed.
        last_scan_ = set1.code;
    }
    const int ascii = keydown_ascii(sc, key.keysym.sym, (key.keysym.mod & KMOD_CTRL) != 0);
    // A negative value sends no keystroke from here; characters that SDL reports as text arrive
    // through text().
    if (ascii >= 0) sink.keystroke(static_cast<uint8_t>(ascii), set1.code);
}

void WindowThread::key_up(const SDL_KeyboardEvent& key) {
    const auto sc = static_cast<size_t>(key.keysym.scancode);
    // The bitset's test() throws on an index out of range, so this check has to come first.
    if (sc >= host_keys_down_.size()) return;
    if (host_keys_down_.test(sc)) {
        host_keys_down_.reset(sc);
        return;
    }
    // A quick tap's release may arrive with its press: the keyboard controller
    // holds it until the program has seen the press.
    const pc::Set1Key set1 = set1_key(static_cast<int>(sc));
    if (set1.code == 0) return;
    if (set1.extended) link_.input.scancode(pc::scan::kExtended);
    // The release is the make code with the break bit set, and an extended key sends its prefix
    // before this code too.
    link_.input.scancode(set1.code | pc::scan::kBreak);
}

void WindowThread::text(const char* utf8) {
    // The layout decides the character ('+' may be Shift+= or the keypad);
    // the console takes plain ASCII only.
    for (const char* c = utf8; *c != '\0'; ++c) {
        const auto byte = static_cast<uint8_t>(*c);
        // Every byte of a multi-byte UTF-8 character is 128 or more, so such a character sends
        // nothing, not even in part.
        if (byte >= 32 && byte <= 126) link_.input.keystroke(byte, last_scan_);
    }
}

void WindowThread::save_text_screenshot() {
    // The text screen's own 720 × 400 pixels, and the 4:3 copy drawn as the
    // window draws it.
    std::array<uint32_t, 16> palette{};
    for (size_t i = 0; i < palette.size(); ++i) {
        const pc::DacColor c = text_dac_[i];
        // Red goes in the lowest byte and blue in the third, the order in which `put` takes them
        // out again by shifting, whatever the machine's byte order.
        palette[i] = uint32_t{pc::expand_6_to_8(c.r)} | uint32_t{pc::expand_6_to_8(c.g)} << 8 |
                     uint32_t{pc::expand_6_to_8(c.b)} << 16;
    }
    const auto put = [](uint32_t pixel, uint8_t* out) {
        for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(pixel >> (8 * c));
    };
    std::vector<uint8_t> rgb(text_pixels_.size() * 3);
    for (size_t i = 0; i < text_pixels_.size(); ++i)
        put(palette[text_pixels_[i] & 15], &rgb[i * 3]);
    std::vector<uint8_t> wide32(size_t{kWideWidth} * kWideHeight * 4);
    draw_text_picture(text_pixels_.data(), palette.data(),
                      make_text_tables({0, 0, kWideWidth, kWideHeight}, Scaling::Sharp),
                      wide32.data(), size_t{kWideWidth} * 4);
    std::vector<uint8_t> wide(size_t{kWideWidth} * kWideHeight * 3);
    for (size_t i = 0; i < size_t{kWideWidth} * kWideHeight; ++i) {
        uint32_t pixel = 0;
        // Copied out, not read through a cast pointer, since the buffer is one of bytes. `put`
        // then drops the fourth byte.
        std::memcpy(&pixel, &wide32[i * 4], 4);
        put(pixel, &wide[i * 3]);
    }
    std::string error;
    const std::string& folder = options_.window.screenshot_folder;
    const std::string path = host::save_screenshot(
        folder.empty() ? "." : folder,
        {rgb.data(), pc::kTextScreenWidth, pc::kTextScreenHeight, 27, 20}, wide.data(), error);
    say_saved(path, error);
}

void WindowThread::say_saved(const std::string& path, const std::string& error) {
    // An empty path is how a failed save is reported, with the reason in `error`.
    if (path.empty()) {
        say("screenshot not saved: " + error + "\n");
        title_.confirm("screenshot not saved", ticks_ns());
        refresh_title();
        return;
    }
    std::error_code ec;
    // Made absolute for the message only. If that fails, the path is printed as it was given; the
    // title has room for the file name alone.
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec).lexically_normal();
    say("screenshot saved to " + (ec ? path : absolute.string()) + "\n");
    title_.confirm(std::filesystem::path(path).filename().string() + " saved", ticks_ns());
    refresh_title();
}

void WindowThread::save_screenshot() {
    // In text mode before any text has arrived, the code goes on to the last graphics frame
    // instead.
    if (showing_text_ && have_text_) {
        save_text_screenshot();
        return;
    }
    const FrameSlot& shown = link_.frames.front();
    // Number 0 marks a slot that no published frame has reached yet, so there is no picture to
    // convert.
    if (shown.number == 0) {
        say("screenshot: no frame shown yet\n");
        title_.confirm("no frame to save yet", ticks_ns());
        refresh_title();
        return;
    }
    std::vector<uint8_t> rgb(size_t{pc::kScreenWidth} * pc::kScreenHeight * 3);
    convert_frame_rgb(shown.view(), rgb.data());
    // The 4:3 copy as the window draws it at that size, with its look.
    std::vector<uint8_t> wide(size_t{kWideWidth} * kWideHeight * 3);
    draw_picture_rgb(shown.view(), kWideWidth, kWideHeight, Scaling::Sharp, options_.window.look,
                     view_.draws_with_gl(), wide.data());
    std::string error;
    const std::string& folder = options_.window.screenshot_folder;
    // The host:: is needed: inside the class, the member of the same name hides the free function.
    const std::string path =
        host::save_screenshot(folder.empty() ? "." : folder, rgb.data(), error, wide.data());
    say_saved(path, error);
}

}  // namespace host

#include "host/sdl2/sdl_host.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include <SDL.h>

#include "host/sdl2/frame_conversion.h"
#include "host/sdl2/key_translation.h"
#include "host/sdl2/screenshot.h"
#include "pc/keyboard.h"

namespace pc {

SdlHost::SdlHost(std::string title) : title_(std::move(title)) {}

bool SdlHost::set_mode(VideoMode mode, std::string& why) {
    if (mode == VideoMode::Graphics) {
        if (!view_.open(title_, why)) return false;
        view_.show_cursor(pointer_shown_);
        refresh_ns_ = view_.refresh_interval_ns();
    } else {
        view_.close();
    }
    mode_ = mode;
    have_frame_ = frame_pending_ = false;
    host_keys_down_.reset();
    deferred_release_ = -1;
    buttons_ = 0;
    return true;
}

void SdlHost::present(const Frame& frame) {
    if (!graphics()) return;
    // A program waiting for a key presents the same frame every refresh:
    // drawing it again would only burn time.
    static_assert(sizeof(DacColor) == 3, "the colour registers compare as bytes");
    const bool unchanged = have_frame_ && frame.pixel_mask == pixel_mask_ &&
                           std::memcmp(frame.dac->data(), dac_.data(), sizeof dac_) == 0 &&
                           std::memcmp(frame.pixels, pixels_.data(), pixels_.size()) == 0;
    if (unchanged) {
        render_if_due();
        return;
    }
    std::memcpy(pixels_.data(), frame.pixels, pixels_.size());
    dac_ = *frame.dac;
    pixel_mask_ = frame.pixel_mask;
    have_frame_ = frame_pending_ = true;
    render_if_due();
}

void SdlHost::render_if_due() {
    if (!frame_pending_ || !graphics()) return;
    const uint64_t now = clock_.now_ns();
    if (unpaced_ && now < next_render_ns_) return;  // keep it; a later call shows the newest
    view_.show(Frame{pixels_.data(), &dac_, pixel_mask_});
    frame_pending_ = false;
    next_render_ns_ = now + refresh_ns_;
}

void SdlHost::pump(InputSink& sink) {
    if (!graphics()) {
        terminal_.pump(sink);
        return;
    }
    made_this_pump_.reset();
    if (deferred_release_ >= 0) {
        release(deferred_release_, sink);
        deferred_release_ = -1;
    }
    SDL_Event event;
    while (graphics() && deferred_release_ < 0 && SDL_PollEvent(&event) != 0) handle(event, sink);
    render_if_due();
}

void SdlHost::wait_input(uint64_t timeout_ns) {
    if (!graphics()) {
        terminal_.wait(timeout_ns);
        return;
    }
    if (frame_pending_) {  // wake in time to show it
        const uint64_t now = clock_.now_ns();
        timeout_ns = std::min(timeout_ns, next_render_ns_ > now ? next_render_ns_ - now : 0);
    }
    const uint64_t ms = (timeout_ns + 999'999) / 1'000'000;
    // Polls with short sleeps rather than SDL_WaitEventTimeout: to end that wait
    // early, SDL's X11 driver sends the window an event over a second connection
    // to the X server, and a program that closes its window at once (the key it
    // waited for was Esc) can have the window gone before the server takes that
    // event; Xlib then ends the program on the BadWindow error. Events found stay
    // queued for the next pump.
    const uint64_t until = SDL_GetTicks64() + std::min<uint64_t>(ms, 1000);
    SDL_PumpEvents();
    while (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 0 && SDL_GetTicks64() < until) {
        SDL_Delay(1);
        SDL_PumpEvents();
    }
}

void SdlHost::handle(const SDL_Event& event, InputSink& sink) {
    switch (event.type) {
        case SDL_QUIT:
            sink.window_closed();
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_MOVED:  // perhaps onto a display of another rate
                    refresh_ns_ = view_.refresh_interval_ns();
                    frame_pending_ = have_frame_;
                    break;
                default: break;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            frame_pending_ = have_frame_;
            break;
        case SDL_KEYDOWN: key_down(event.key, sink); break;
        case SDL_KEYUP: key_up(event.key, sink); break;
        case SDL_TEXTINPUT: text(event.text.text, sink); break;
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
            buttons_ = event.type == SDL_MOUSEBUTTONDOWN ? (buttons_ | bit) : (buttons_ & ~bit);
            const FramePoint p = view_.frame_point(event.button.x, event.button.y);
            sink.pointer(p.x, p.y, buttons_);
            break;
        }
        default: break;
    }
}

void SdlHost::key_down(const SDL_KeyboardEvent& key, InputSink& sink) {
    const SDL_Scancode sc = key.keysym.scancode;
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    const bool enter = sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER;
    if (sc == SDL_SCANCODE_F11 || sc == SDL_SCANCODE_F12 || (alt && enter)) {
        host_keys_down_.set(static_cast<size_t>(sc));
        if (key.repeat != 0) return;
        if (sc == SDL_SCANCODE_F12) {
            save_screenshot();
        } else {
            view_.toggle_fullscreen();
        }
        return;
    }
    // A held key repeats as the keyboard's typematic does: make code and keystroke again.
    const Set1Key set1 = set1_key(sc);
    if (set1.code != 0) {
        if (set1.extended) sink.scancode(scan::kExtended);
        sink.scancode(set1.code);
        last_scan_ = set1.code;
        made_this_pump_.set(static_cast<size_t>(sc));
    }
    const int ascii = keydown_ascii(sc, key.keysym.sym, (key.keysym.mod & KMOD_CTRL) != 0);
    if (ascii >= 0) sink.keystroke(static_cast<uint8_t>(ascii), set1.code);
}

void SdlHost::key_up(const SDL_KeyboardEvent& key, InputSink& sink) {
    const auto sc = static_cast<size_t>(key.keysym.scancode);
    if (sc >= host_keys_down_.size()) return;
    if (host_keys_down_.test(sc)) {
        host_keys_down_.reset(sc);
        return;
    }
    // Port 60h shows only the latest byte, sampled once a refresh. A press and
    // release that reach us together (a quick tap, a synthetic key) would
    // leave only the release to be seen, so the release, and everything after
    // it, waits for the next pump: each press is seen at least once.
    if (made_this_pump_.test(sc)) {
        deferred_release_ = static_cast<int>(sc);
        return;
    }
    release(static_cast<int>(sc), sink);
}

void SdlHost::release(int sdl_scancode, InputSink& sink) {
    const Set1Key set1 = set1_key(sdl_scancode);
    if (set1.code == 0) return;
    if (set1.extended) sink.scancode(scan::kExtended);
    sink.scancode(set1.code | scan::kBreak);
}

void SdlHost::text(const char* utf8, InputSink& sink) {
    // The layout decides the character ('+' may be Shift+= or the keypad);
    // the console takes plain ASCII only.
    for (const char* c = utf8; *c != '\0'; ++c) {
        const auto byte = static_cast<uint8_t>(*c);
        if (byte >= 32 && byte <= 126) sink.keystroke(byte, last_scan_);
    }
}

void SdlHost::save_screenshot() {
    if (!have_frame_) {
        write_diagnostic("screenshot: no frame shown yet\n");
        return;
    }
    std::vector<uint8_t> rgb(size_t{kFrameWidth} * kFrameHeight * 3);
    convert_frame_rgb(Frame{pixels_.data(), &dac_, pixel_mask_}, rgb.data());
    std::string error;
    const std::string path = pc::save_screenshot(".", rgb.data(), error);
    write_diagnostic(path.empty() ? "screenshot not saved: " + error + "\n" : "screenshot saved to " + path + "\n");
}

void SdlHost::show_pointer(bool shown) {
    pointer_shown_ = shown;
    view_.show_cursor(shown);
}

void SdlHost::write_stdout(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void SdlHost::write_diagnostic(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace pc

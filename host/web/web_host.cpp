/*
 * Carries the emulated machine's clock, picture, keys, sound and text between the machine and the
 * page's JavaScript. What the machine sends goes out at once through the small EM_JS functions,
 * except the picture: present() leaves it in rgba_ with a flag, and take_frame() hands that flag
 * over. Keys go the other way, queued by key_down() and key_up() until pump() replays them in
 * order. No member is locked, as the page's calls and the machine's share one thread.
 */
#include "host/web/web_host.h"

#include <emscripten.h>

#include <cstdio>
#include <cstring>

#include "pc/keyboard.h"

// The page's side (page.js defines window.wavePage). JavaScript, which the
// C++ formatter must leave alone.
// clang-format off
EM_JS(void, page_write, (const char* text, int length), {
    window.wavePage.write(UTF8ToString(text, length));
});
EM_JS(void, page_write_diagnostic, (const char* text, int length), {
    window.wavePage.diagnostic(UTF8ToString(text, length));
});
EM_JS(void, page_set_mode, (int graphics), { window.wavePage.setMode(graphics !== 0); });
EM_JS(double, page_calendar_ms, (), { return Date.now(); });
// HEAP16 counts in 16-bit units, so the byte address is halved: 4096 becomes index 2048. The
// subarray is a view of the program's memory, not a copy, and shows whatever is written there
// later.
EM_JS(void, page_play_samples, (const int16_t* samples, int count), {
    window.wavePage.playSamples(HEAP16.subarray(samples >> 1, (samples >> 1) + count));
});
EM_JS(void, page_set_title, (const char* text, int length), {
    window.wavePage.setTitle(UTF8ToString(text, length));
});
// clang-format on

namespace host {

PageClock::PageClock() : start_ms_(emscripten_get_now()) {}

uint64_t PageClock::now_ns() const {
    const double ms = emscripten_get_now() - start_ms_;
    return ms <= 0 ? 0 : static_cast<uint64_t>(ms * 1e6);
}

void PageClock::wait_until(uint64_t deadline_ns) {
    for (;;) {
        const uint64_t now = now_ns();
        if (now >= deadline_ns) return;
        // The browser's timers are of whole milliseconds: sleep the bulk, then
        // hand the browser a turn until the deadline.
        const uint64_t left_ms = (deadline_ns - now) / 1'000'000;
        // Wakes a millisecond early, as a sleep may overrun: with 10.4 ms left it sleeps 9, then
        // reads the clock again. Under 2 ms it sleeps 0, which still yields.
        emscripten_sleep(static_cast<unsigned>(left_ms > 1 ? left_ms - 1 : 0));
    }
}

int64_t PageClock::calendar_seconds() const {
    return static_cast<int64_t>(page_calendar_ms() / 1000);
}

WebHost::WebHost() = default;

bool WebHost::set_mode(pc::VideoMode mode, std::string& /*why*/) {
    // mode_ starts as Text, so asking for text first sends the page nothing.
    if (mode != mode_) page_set_mode(mode == pc::VideoMode::Graphics ? 1 : 0);
    mode_ = mode;
    return true;
}

namespace {

uint64_t frame_hash(const pc::Frame& frame) {
    uint64_t h = 14695981039346656037ull;
    const auto mix = [&h](uint8_t v) { h = (h ^ v) * 1099511628211ull; };
    for (size_t i = 0; i < pc::kScreenBytes; ++i) {
        const pc::DacColor c =
            (*frame.dac)[static_cast<uint8_t>(frame.pixels[i] & frame.pixel_mask)];
        mix(static_cast<uint8_t>(c.r & 63));
        mix(static_cast<uint8_t>(c.g & 63));
        mix(static_cast<uint8_t>(c.b & 63));
    }
    return h;
}

}  // namespace

void WebHost::present(const pc::Frame& frame) {
    ++presented_;
    // Counted and hashed before the mode is looked at, so frames presented in text mode have their
    // lines too. The longest line, 20 digits and 16 hex digits, fits in 39 bytes with its space,
    // newline and NUL.
    if (presented_ <= hash_count_) {
        char line[40];
        std::snprintf(line, sizeof line, "%llu %016llx\n",
                      static_cast<unsigned long long>(presented_),
                      static_cast<unsigned long long>(frame_hash(frame)));
        frame_hashes_ += line;
    }
    if (mode_ != pc::VideoMode::Graphics) return;
    std::array<uint32_t, 256> colours;
    for (int i = 0; i < 256; ++i) {
        // The pixel mask is folded into the table, so pixels index it unmasked and a changed mask
        // shows as changed colours. With a mask of 0x0F, entry 0x13 takes DAC colour 3.
        const pc::DacColor c = (*frame.dac)[static_cast<uint8_t>(i & frame.pixel_mask)];
        const uint8_t rgba[4] = {pc::expand_6_to_8(c.r), pc::expand_6_to_8(c.g),
                                 pc::expand_6_to_8(c.b), 0xFF};
        std::memcpy(&colours[static_cast<size_t>(i)], rgba, 4);
    }
    // An early return leaves fresh_ alone: a picture the page has not yet taken stays due.
    if (drawn_ && colours == colours_ &&
        std::memcmp(indexes_.data(), frame.pixels, indexes_.size()) == 0)
        return;  // the same picture
    colours_ = colours;
    std::memcpy(indexes_.data(), frame.pixels, indexes_.size());
    uint8_t* out = rgba_.data();
    for (size_t i = 0; i < indexes_.size(); ++i, out += 4)
        std::memcpy(out, &colours_[indexes_[i]], 4);
    drawn_ = fresh_ = true;
}

// Asking clears the flag, so several presents between two calls give one true, with the newest
// picture.
bool WebHost::take_frame() {
    const bool fresh = fresh_;
    fresh_ = false;
    return fresh;
}

void WebHost::key_down(int scan, bool extended, int ascii) {
    keys_.push_back({true, static_cast<uint8_t>(scan), extended, ascii});
}

void WebHost::key_up(int scan, bool extended) {
    keys_.push_back({false, static_cast<uint8_t>(scan), extended, -1});
}

void WebHost::pump(pc::InputSink& sink) {
    // As the window host: make (again on repeat) and keystroke, break on release;
    // a release that comes with its press is held by the keyboard controller.
    for (const Key& k : keys_) {
        // Scan code 0 stands for a key with no make or break, only its keystroke. An extended 72
        // sends kExtended, 72 when pressed and kExtended, 72 | kBreak when released. The sink must
        // not yield to the browser here: a key arriving then would grow keys_ under this loop.
        if (k.scan != 0) {
            if (k.extended) sink.scancode(pc::scan::kExtended);
            sink.scancode(k.down ? k.scan : static_cast<uint8_t>(k.scan | pc::scan::kBreak));
        }
        if (k.down && k.ascii >= 0) sink.keystroke(static_cast<uint8_t>(k.ascii), k.scan);
    }
    keys_.clear();
}

void WebHost::wait_input(uint64_t timeout_ns) {
    // Keys arrive only while the browser has a turn: one short sleep gives it one.
    const uint64_t ms = timeout_ns / 1'000'000;
    // Held to 1..16 ms: 0.4 ms sleeps 1 and 50 ms sleeps 16, so this can return before the timeout
    // with no key.
    emscripten_sleep(static_cast<unsigned>(ms < 1 ? 1 : ms > 16 ? 16 : ms));
}

void WebHost::play_samples(const int16_t* samples, size_t count) {
    if (count > 0) page_play_samples(samples, static_cast<int>(count));
}

void WebHost::write_stdout(std::string_view text) {
    page_write(text.data(), static_cast<int>(text.size()));
}

void WebHost::write_diagnostic(std::string_view text) {
    page_write_diagnostic(text.data(), static_cast<int>(text.size()));
}

void WebHost::set_title(std::string_view title) {
    page_set_title(title.data(), static_cast<int>(title.size()));
}

}  // namespace host

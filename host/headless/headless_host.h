// A host with no window: a virtual clock, scripted input and exact frame capture.
//
// Tests and tools drive the emulated PC through it. Input is scripted at
// machine times (or "now", delivered at the next pump); every frame the machine
// presents is captured whole, the 320 × 200 indexes with the colour registers,
// and handed to an optional callback that may script more input.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pc/host.h"

namespace host {

using CapturedFrame = pc::FrameCopy;

class HeadlessHost final : public pc::Host {
public:
    HeadlessHost() = default;

    // --- Scripting (times are machine-clock nanoseconds; default: next pump) ---
    void key_down(uint8_t scan, int ascii = -1, uint64_t at_ns = 0);
    void key_up(uint8_t scan, uint64_t at_ns = 0);
    // Types a character as a US keyboard does: Shift around shifted characters,
    // make, keystroke, break. '+' is Shift + '='.
    void type(uint8_t ascii, uint64_t at_ns = 0);
    void press_esc(uint64_t at_ns = 0) { key_down(0x01, 27, at_ns); }
    void close_window(uint64_t at_ns = 0);
    void move_pointer(int x, int y, uint8_t buttons, uint64_t at_ns = 0);
    // While open, a key wait with nothing scripted waits (advancing the virtual
    // clock) instead of ending; a callback can then script the key.
    void keep_input_open(bool open) { input_open_ = open; }
    void set_mouse(bool present) { mouse_ = present; }
    // Mode changes fail from now on, as a host with no display's do.
    void fail_mode_changes(std::string why) { mode_failure_ = std::move(why); }
    // Called on every presented frame, with its number (0, 1, ...).
    void on_present(std::function<void(const CapturedFrame&, uint64_t)> callback) {
        on_present_ = std::move(callback);
    }

    // --- What the machine did ---
    pc::VirtualClock& virtual_clock() { return clock_; }
    const CapturedFrame& last_frame() const { return frame_; }
    uint64_t frames_presented() const { return frames_; }
    pc::VideoMode mode() const { return mode_; }
    const std::vector<pc::VideoMode>& mode_changes() const { return modes_; }
    bool pointer_shown() const { return pointer_shown_; }
    std::string& stdout_text() { return stdout_; }
    const std::string& title() const { return title_; }
    std::string& diagnostics() { return diagnostics_; }

    // --- Host ---
    pc::Clock& clock() override { return clock_; }
    bool set_mode(pc::VideoMode mode, std::string& why) override;
    void present(const pc::Frame& frame) override;
    void pump(pc::InputSink& sink) override;
    void wait_input(uint64_t timeout_ns) override;
    bool input_ended() const override { return script_.empty() && !input_open_; }
    bool has_mouse() const override { return mouse_; }
    void show_pointer(bool shown) override { pointer_shown_ = shown; }
    void set_title(std::string_view title) override { title_ = title; }
    void write_stdout(std::string_view text) override { stdout_.append(text); }
    void write_diagnostic(std::string_view text) override { diagnostics_.append(text); }

private:
    struct Event {
        enum class Kind : uint8_t { Scancode, Keystroke, Pointer, Close } kind;
        uint8_t a = 0, b = 0;
        int x = 0, y = 0;
    };
    void add(uint64_t at_ns, Event e) { script_.emplace(at_ns, e); }

    pc::VirtualClock clock_;
    std::multimap<uint64_t, Event> script_;  // ordered by time, then by insertion
    bool input_open_ = false;
    std::string mode_failure_;
    bool mouse_ = false;
    bool pointer_shown_ = false;
    pc::VideoMode mode_ = pc::VideoMode::Text;
    std::vector<pc::VideoMode> modes_;
    CapturedFrame frame_;
    uint64_t frames_ = 0;
    std::function<void(const CapturedFrame&, uint64_t)> on_present_;
    std::string stdout_, diagnostics_, title_;
};

}  // namespace host

// The names these had before the hosts had a namespace of their own,
// kept for programs written against them until the next release.
namespace pc {
using CapturedFrame [[deprecated("now host::CapturedFrame")]] = host::CapturedFrame;
using HeadlessHost [[deprecated("now host::HeadlessHost")]] = host::HeadlessHost;
}  // namespace pc

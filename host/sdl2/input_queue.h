// Input from the window's thread to the machine's, in order, nothing dropped
// here: the machine's devices decide what a burst of keys leaves behind.
//
// The window's thread pushes through the InputSink interface; the machine's
// thread takes everything waiting at once with drain(), or sleeps in wait()
// until something arrives.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "pc/host.h"

namespace host {

class InputQueue final : public pc::InputSink {
public:
    // InputSink, for the window's thread.
    void scancode(uint8_t code) override { push({Kind::Scancode, code}); }
    void keystroke(uint8_t ascii, uint8_t scan) override { push({Kind::Keystroke, ascii, scan}); }
    void pointer(int x, int y, uint8_t buttons) override {
        push({Kind::Pointer, buttons, 0, x, y});
    }
    void window_closed() override { push({Kind::Close}); }
    void poke(uint16_t segment, uint16_t offset, uint8_t value) override {
        push({Kind::Poke, value, 0, segment, offset});
    }
    void colour(uint8_t index, pc::DacColor c) override {
        push({Kind::Colour, index, c.r, c.g, c.b});
    }
    void joystick_plugged(int stick, bool plugged) override {
        push({Kind::JoystickPlug, static_cast<uint8_t>(stick), plugged ? uint8_t{1} : uint8_t{0}});
    }
    void joystick_moved(int stick, uint8_t x, uint8_t y) override {
        push({Kind::JoystickMove, static_cast<uint8_t>(stick), 0, x, y});
    }
    void joystick_button(int button, bool down) override {
        push({Kind::JoystickButton, static_cast<uint8_t>(button), down ? uint8_t{1} : uint8_t{0}});
    }

    // For the machine's thread: delivers everything waiting, in order.
    void drain(pc::InputSink& sink);
    // Returns once input is waiting or `timeout_ns` has passed.
    void wait(uint64_t timeout_ns);
    // Wakes a wait() with nothing to deliver (the window closed, the program is ending).
    void interrupt();

private:
    enum class Kind : uint8_t {
        Scancode,
        Keystroke,
        Pointer,
        Close,
        Poke,
        Colour,
        JoystickPlug,
        JoystickMove,
        JoystickButton
    };
    struct Event {
        Kind kind;
        uint8_t a = 0, b = 0;
        int x = 0, y = 0;
    };
    void push(const Event& e);

    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Event> events_;
    std::vector<Event> taken_;  // the machine's, reused between drains
    bool interrupted_ = false;
};

}  // namespace host

/*
 * Buffers input events between two threads under one mutex. Producers append to events_, and
 * drain() swaps the whole batch into taken_ and replays it to a sink in arrival order. wait()
 * sleeps on the same condition variable that push() and interrupt() signal.
 */
#include "host/sdl2/input_queue.h"

namespace host {

void InputQueue::push(const Event& e) {
    {
        const std::lock_guard lock(mutex_);
        events_.push_back(e);
    }
    // Signalled after the lock is released, so the woken thread need not block on the mutex.
    arrived_.notify_one();
}

void InputQueue::interrupt() {
    {
        const std::lock_guard lock(mutex_);
        interrupted_ = true;
    }
    arrived_.notify_one();
}

void InputQueue::drain(pc::InputSink& sink) {
    taken_.clear();
    {
        const std::lock_guard lock(mutex_);
        // The swap keeps the lock short and recycles both buffers' storage; the sink is then
        // called unlocked.
        taken_.swap(events_);
    }
    for (const Event& e : taken_) {
        switch (e.kind) {
            case Kind::Scancode: sink.scancode(e.a); break;
            case Kind::Keystroke: sink.keystroke(e.a, e.b); break;
            case Kind::Pointer: sink.pointer(e.x, e.y, e.a); break;
            case Kind::Close: sink.window_closed(); break;
            case Kind::Poke: sink.poke(uint16_t(e.x), uint16_t(e.y), e.a); break;
            case Kind::Colour: sink.colour(e.a, {e.b, uint8_t(e.x), uint8_t(e.y)}); break;
            case Kind::JoystickPlug: sink.joystick_plugged(e.a, e.b != 0); break;
            case Kind::JoystickMove:
                sink.joystick_moved(e.a, static_cast<uint8_t>(e.x), static_cast<uint8_t>(e.y));
                break;
            case Kind::JoystickButton: sink.joystick_button(e.a, e.b != 0); break;
        }
    }
}

void InputQueue::wait(uint64_t timeout_ns) {
    std::unique_lock lock(mutex_);
    // The predicate catches input or an interrupt that came before the wait began.
    arrived_.wait_for(lock, std::chrono::nanoseconds(timeout_ns),
                      [this] { return !events_.empty() || interrupted_; });
    interrupted_ = false;
}

}  // namespace host

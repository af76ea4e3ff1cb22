// A clock that can be stopped: the inspector's pause and single step.
//
// Machine time is the inner clock's, less the time spent paused. While paused
// it stands still (no refresh begins, no delay passes: a program waiting on
// the clock waits); a step lets it move on to a given time and stand there.
// Everything timed by the machine (recordings, saved keys) therefore sees no
// pause at all. Pause, step and resume may come from any thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "pc/clock.h"

namespace pc {

class PausableClock final : public Clock {
public:
    explicit PausableClock(Clock& inner) : inner_(inner) {}

    uint64_t now_ns() const override;
    void wait_until(uint64_t deadline_ns) override;
    int64_t calendar_seconds() const override { return inner_.calendar_seconds(); }

    void pause();
    // While paused: time moves on to `machine_ns` at once (never back) and
    // stands there. Ignored while running.
    void step_to(uint64_t machine_ns);
    void resume();
    bool paused() const;

private:
    uint64_t now_locked() const;

    Clock& inner_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t offset_ = 0;         // inner time spent paused so far
    uint64_t hold_ = UINT64_MAX;  // machine time stands here; UINT64_MAX: running
};

}  // namespace pc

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
#include <functional>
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
    // Until machine time reaches `machine_ns` every wait passes at once (the
    // time jumps to its deadline, as on the headless machine); there the clock
    // pauses. `--goto` in the window: the inspector opens on that refresh.
    void run_ahead_to(uint64_t machine_ns);
    // Where the clock runs ahead to, while it does (0: it does not).
    uint64_t running_ahead_to() const;
    // While a wait stands paused, `check` is asked every 50 ms; true resumes
    // the clock (the program was asked to stop, and must be able to). Set
    // before the program runs.
    void resume_when(std::function<bool()> check) { resume_when_ = std::move(check); }

private:
    uint64_t now_locked() const;
    // Machine time goes on from `machine_ns` at the inner clock's now.
    void set_shift(uint64_t machine_ns);

    Clock& inner_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int64_t shift_ = 0;           // machine time less inner time: paused (-), run ahead (+)
    uint64_t hold_ = UINT64_MAX;  // machine time stands here; UINT64_MAX: running
    uint64_t ahead_to_ = 0;       // waits pass at once until here
    std::function<bool()> resume_when_;
};

}  // namespace pc

// Machine time.
//
// Everything that takes time on the emulated PC (the retrace, delays, pacing)
// reads one clock. The real clock sleeps; the virtual clock only moves its
// counter, so tests and unpaced runs never wait and always see exact times.
#pragma once

#include <chrono>
#include <cstdint>

namespace pc {

class Clock {
public:
    virtual ~Clock() = default;
    // Nanoseconds since the machine was switched on; never goes back.
    virtual uint64_t now_ns() const = 0;
    // Returns once now_ns() >= deadline_ns (at once if it already is).
    virtual void wait_until(uint64_t deadline_ns) = 0;
    // Calendar time in seconds since 1970-01-01 UTC.
    virtual int64_t calendar_seconds() const = 0;
};

class VirtualClock final : public Clock {
public:
    explicit VirtualClock(int64_t epoch_seconds = kDefaultEpoch) : epoch_(epoch_seconds) {}
    uint64_t now_ns() const override { return now_; }
    void wait_until(uint64_t deadline_ns) override {
        if (deadline_ns > now_) now_ = deadline_ns;
    }
    int64_t calendar_seconds() const override {
        return epoch_ + static_cast<int64_t>(now_ / 1'000'000'000u);
    }
    void advance(uint64_t ns) { now_ += ns; }

    static constexpr int64_t kDefaultEpoch = 1'798'761'600;  // 2027-01-01 00:00:00 UTC

private:
    int64_t epoch_;
    uint64_t now_ = 0;
};

class RealClock final : public Clock {
public:
    RealClock();
    uint64_t now_ns() const override;
    void wait_until(uint64_t deadline_ns) override;
    int64_t calendar_seconds() const override;

private:
    std::chrono::steady_clock::time_point start_;
};

}  // namespace pc

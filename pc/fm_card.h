// The FM sound card at ports 388h (register index; status when read) and
// 389h (register data). Every register written reaches a two-operator FM
// synthesiser's emulator (the cycle-exact one Debian's libadplug carries; see
// FIDELITY.md), which makes the card's samples at 48 kHz.
//
// The card's two timers are its own: register 2 is timer 1's count (80 µs
// steps), 3 timer 2's (320 µs steps); a timer counts up from its count and
// overflows at 256, reloading. Register 4: bit 7 clears the flags (the other
// bits are then ignored), bit 6 masks timer 1, bit 5 timer 2, bits 0 and 1
// start (1) or stop timer 1 and 2. An overflow of an unmasked timer sets its
// flag. Status: bit 7 either flag, bit 6 timer 1's, bit 5 timer 2's; bits 1
// and 2 read as set, as on the card's chip.
//
// A timer starts counting on the write that starts it, exactly on machine
// time, so a program's detection (reset the flags, start timer 1 at FFh, wait
// 80 µs, look for C0h) sees the same on every run.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace pc {

class FmSynth;

class FmCard {
public:
    FmCard();
    ~FmCard();
    FmCard(const FmCard&) = delete;
    FmCard& operator=(const FmCard&) = delete;

    uint8_t read_status(uint64_t now_ns);
    void write_index(uint8_t index) { index_ = index; }
    // The data port, at `now_ns`: the samples before it were made first (render()).
    void write_data(uint8_t value, uint64_t now_ns);
    // The synthesiser's next `count` samples, appended to `out`.
    void render(size_t count, std::vector<int32_t>& out);
    // The last value written to register `index`.
    uint8_t reg(uint8_t index) const { return regs_[index]; }
    uint8_t index() const { return index_; }
    // The status a read would show at `now_ns`, the card left as it is.
    uint8_t status_at(uint64_t now_ns) const;
    // Timer `timer` (0: timer 1, 80 µs steps; 1: timer 2, 320 µs) at
    // `now_ns`, for state dumps.
    struct TimerState {
        bool running = false;
        uint64_t next_overflow_ns = 0;  // while running: the first after now_ns
    };
    TimerState timer(int timer, uint64_t now_ns) const;

private:
    struct Timer {
        uint64_t step_ns;
        bool running = false;
        uint64_t next_overflow_ns = 0;
    };
    // The flags as they stand at `now_ns`.
    void catch_up(uint64_t now_ns);
    uint8_t flags_at(uint64_t now_ns) const;
    uint64_t period_ns(int timer) const;

    std::unique_ptr<FmSynth> synth_;
    std::array<uint8_t, 256> regs_{};
    uint8_t index_ = 0;
    std::array<Timer, 2> timers_{Timer{80'000}, Timer{320'000}};
    uint8_t flags_ = 0;  // bits 6 and 5 as the status shows them
};

}  // namespace pc

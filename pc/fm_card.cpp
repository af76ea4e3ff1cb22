/*
 * Keeps the card's flags and timers on machine time and hands register writes and sample requests
 * to the synthesiser. Nothing ticks: a running timer holds its next overflow's time, and status
 * reads and data writes first settle the overflows passed. The const queries leave the card
 * unchanged.
 */
#include "pc/fm_card.h"

#include "pc/fm_synth.h"

namespace pc {

namespace {
constexpr uint8_t kTimer1Flag = 0x40;
constexpr uint8_t kTimer2Flag = 0x20;
constexpr uint8_t kIrqFlag = 0x80;
constexpr uint8_t kChipBits = 0x06;               // bits 1 and 2: the two-operator chip
constexpr uint8_t kTimerMasks[2] = {0x40, 0x20};  // in register 4
constexpr uint8_t kTimerFlags[2] = {kTimer1Flag, kTimer2Flag};
}  // namespace

FmCard::FmCard() : synth_(std::make_unique<FmSynth>()) {}
FmCard::~FmCard() = default;

// FFh gives one step and 0 gives 256, so the period is never zero and can divide.
uint64_t FmCard::period_ns(int timer) const {
    return (256u - regs_[2 + timer]) * timers_[timer].step_ns;
}

uint8_t FmCard::flags_at(uint64_t now_ns) const {
    uint8_t flags = flags_;
    for (int i = 0; i < 2; ++i) {
        const Timer& t = timers_[i];
        if (t.running && now_ns >= t.next_overflow_ns && (regs_[4] & kTimerMasks[i]) == 0)
            flags |= kTimerFlags[i];
    }
    return flags;
}

void FmCard::catch_up(uint64_t now_ns) {
    // Must precede the loop: flags_at() sees an overflow only until next_overflow_ns moves past
    // it.
    flags_ = flags_at(now_ns);
    for (int i = 0; i < 2; ++i) {
        Timer& t = timers_[i];
        if (!t.running || now_ns < t.next_overflow_ns) continue;
        const uint64_t period = period_ns(i);
        // Due at 80 µs, now 250, period 80: adds (170 / 80 + 1) × 80 = 240, giving 320, after now.
        t.next_overflow_ns += ((now_ns - t.next_overflow_ns) / period + 1) * period;
    }
}

FmCard::TimerState FmCard::timer(int timer, uint64_t now_ns) const {
    const Timer& t = timers_[timer];
    if (!t.running) return {};
    uint64_t next = t.next_overflow_ns;
    if (now_ns >= next) next += ((now_ns - next) / period_ns(timer) + 1) * period_ns(timer);
    return {true, next};
}

uint8_t FmCard::status_at(uint64_t now_ns) const {
    const uint8_t flags = flags_at(now_ns);
    return static_cast<uint8_t>((flags != 0 ? kIrqFlag : 0) | flags | kChipBits);
}

uint8_t FmCard::read_status(uint64_t now_ns) {
    catch_up(now_ns);
    return status_at(now_ns);
}

void FmCard::write_data(uint8_t value, uint64_t now_ns) {
    // Overflows already passed are judged by the old mask and count, before this write alters
    // them.
    catch_up(now_ns);
    synth_->write(index_, value);
    if (index_ != 4) {
        regs_[index_] = value;
        return;
    }
    if ((value & 0x80) != 0) {  // clears the flags, and only that
        flags_ = 0;
        return;
    }
    regs_[4] = value;
    for (int i = 0; i < 2; ++i) {
        Timer& t = timers_[i];
        const bool start = (value & (1 << i)) != 0;
        // A timer already running keeps its pending overflow; a new count applies from the one
        // after.
        if (start && !t.running) t.next_overflow_ns = now_ns + period_ns(i);
        t.running = start;
    }
}

void FmCard::render(size_t count, std::vector<int32_t>& out) {
    synth_->generate(count, out);
}

}  // namespace pc

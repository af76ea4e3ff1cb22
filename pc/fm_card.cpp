#include "pc/fm_card.h"

#include "pc/fm_synth.h"

namespace pc {

namespace {
constexpr uint8_t kTimer1Flag = 0x40;
constexpr uint8_t kTimer2Flag = 0x20;
constexpr uint8_t kIrqFlag = 0x80;
constexpr uint8_t kChipBits = 0x06;  // bits 1 and 2: the two-operator chip
}  // namespace

FmCard::FmCard() : synth_(std::make_unique<FmSynth>()) {}
FmCard::~FmCard() = default;

uint64_t FmCard::period_ns(int timer) const {
    return (256u - regs_[2 + timer]) * timers_[timer].step_ns;
}

void FmCard::catch_up(uint64_t now_ns) {
    const uint8_t masks[2] = {0x40, 0x20};
    const uint8_t flags[2] = {kTimer1Flag, kTimer2Flag};
    for (int i = 0; i < 2; ++i) {
        Timer& t = timers_[i];
        if (!t.running || now_ns < t.next_overflow_ns) continue;
        if ((regs_[4] & masks[i]) == 0) flags_ |= flags[i];
        const uint64_t period = period_ns(i);
        t.next_overflow_ns += ((now_ns - t.next_overflow_ns) / period + 1) * period;
    }
}

uint8_t FmCard::read_status(uint64_t now_ns) {
    catch_up(now_ns);
    return static_cast<uint8_t>((flags_ != 0 ? kIrqFlag : 0) | flags_ | kChipBits);
}

void FmCard::write_data(uint8_t value, uint64_t now_ns) {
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
        if (start && !t.running) t.next_overflow_ns = now_ns + period_ns(i);
        t.running = start;
    }
}

void FmCard::render(size_t count, std::vector<int32_t>& out) {
    synth_->generate(count, out);
}

}  // namespace pc

#include "pc/speaker.h"

#include "pc/sound_rate.h"

namespace pc {

namespace {
// The high-pass's pole, 1 - 2π × 20 Hz / 48 kHz, scaled by 1 << 16.
constexpr int64_t kPole = 65'364;
}  // namespace

uint64_t Speaker::sample_of_cycle(uint64_t cycle) {
    // cycle × 48 000 / 1 193 182, whole seconds apart so that no product passes 64 bits.
    return cycle / Pit::kInputHz * kSampleHz + cycle % Pit::kInputHz * kSampleHz / Pit::kInputHz;
}

uint32_t Speaker::fraction_of_cycle(uint64_t cycle) {
    const uint64_t rest = cycle % Pit::kInputHz * kSampleHz % Pit::kInputHz;
    return static_cast<uint32_t>(rest * BandLimitedSteps::kFractions / Pit::kInputHz);
}

void Speaker::cone_to(bool level, uint64_t cycle, std::vector<int32_t>& out) {
    if (level == cone_) return;
    cone_ = level;
    const uint64_t sample = sample_of_cycle(cycle);
    // What is finished goes out first: the ring only holds what lies ahead.
    raw_.clear();
    steps_.take(sample, raw_);
    high_pass(raw_, out);
    steps_.add_step(sample, fraction_of_cycle(cycle), level ? kAmplitude : -kAmplitude);
}

void Speaker::advance(Pit& pit, uint64_t now_ns, std::vector<int32_t>& out) {
    const uint64_t limit = Pit::cycle_at(now_ns);
    if (limit < cursor_) return;
    // A write since the last call may have moved the output at the cursor itself.
    channel_out_ = pit.output_at_cycle(2, cursor_);
    cone_to(channel_out_ && data_, cursor_, out);
    uint64_t at = cursor_;
    while (const auto change = pit.output_change_after(2, at, limit)) {
        at = *change;
        channel_out_ = !channel_out_;
        cone_to(channel_out_ && data_, at, out);
    }
    cursor_ = limit;
    raw_.clear();
    steps_.take(sample_of_cycle(limit), raw_);
    high_pass(raw_, out);
}

void Speaker::high_pass(std::vector<int32_t>& raw, std::vector<int32_t>& out) {
    for (const int32_t x : raw) {
        // y[n] = x[n] - x[n-1] + pole × y[n-1]
        // Divided, not shifted: rounded towards 0, a held level fades to 0, not to -1.
        hp_out_ = (int64_t{x} - hp_in_) * 65'536 + hp_out_ * kPole / 65'536;
        hp_in_ = x;
        out.push_back(static_cast<int32_t>(hp_out_ / 65'536));
    }
}

}  // namespace pc

// Steps placed at exact times, turned into samples without aliasing.
//
// A level that jumps (the speaker's cone pushed in and let go) has harmonics
// far above half the sample rate; sampled as it stands they fold back as tones
// that were never played. Each step is instead drawn as a band-limited step:
// its derivative, a windowed sinc 32 samples wide (cut off at 19 kHz, a
// Blackman window), is added into a buffer at the step's fractional sample
// position, and the buffer's running sum is the signal. The kernel is kept at
// 256 phases of a sample and drawn between the two nearest (1/65 536 sample):
// a step placed to the nearest phase only would jitter, and the jitter is noise
// at -60 dB. Every phase sums to exactly 1 << 16, and so does every blend of
// two, so the steps add up to the level with no drift. Integer arithmetic throughout: the same
// samples on every run.
//
// The output is 16 samples (333 µs) late: a step at sample position p is
// centred on sample p + 16, so that a step is only ever added ahead of the
// samples already taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc {

class BandLimitedSteps {
public:
    static constexpr int kTaps = 32;
    static constexpr int kPhases = 256;
    static constexpr int kBlendBits = 8;  // between two phases
    // A fractional sample position's units: 1 / 65 536 sample.
    static constexpr uint32_t kFractions = kPhases << kBlendBits;
    static constexpr int kDelay = kTaps / 2;

    // The first sample to take is `first`.
    explicit BandLimitedSteps(uint64_t first = 0);

    // A step of `delta` at sample position `sample` + `fraction` / kFractions,
    // where `sample` is not before the next sample to take.
    void add_step(uint64_t sample, uint32_t fraction, int32_t delta);
    // The samples before `end` (from the next not yet taken), appended to `out`.
    void take(uint64_t end, std::vector<int32_t>& out);
    uint64_t taken() const { return taken_; }

private:
    int64_t& slot(uint64_t sample);

    std::vector<int64_t> pending_;  // a ring: the kernel's additions ahead of taken_
    uint64_t taken_ = 0;            // the next sample to take
    int64_t sum_ = 0;               // the running sum before it, scaled by 1 << 24
};

}  // namespace pc

#include "pc/band_limited_steps.h"

#include <array>
#include <cmath>
#include <numbers>

namespace pc {

namespace {
constexpr int kScaleBits = 16;  // of a phase's taps; a blend of two adds kBlendBits
constexpr double kCutoff = 19'000.0 / 48'000.0;  // of the sample rate
// Ahead of the taken sample the ring holds the last step's kernel and the
// samples between: a power of two at least as wide as the longest take.
constexpr size_t kRing = 1 << 16;

// One more phase than kPhases: the last, a whole sample on, is what a blend
// towards the next sample needs.
using Kernel =
    std::array<std::array<int32_t, BandLimitedSteps::kTaps>, BandLimitedSteps::kPhases + 1>;

Kernel make_kernel() {
    Kernel k{};
    constexpr int taps = BandLimitedSteps::kTaps;
    const double pi = std::numbers::pi;
    for (int ph = 0; ph <= BandLimitedSteps::kPhases; ++ph) {
        const double frac = static_cast<double>(ph) / BandLimitedSteps::kPhases;
        std::array<double, taps> h{};
        double total = 0;
        for (int i = 0; i < taps; ++i) {
            const double x = i - BandLimitedSteps::kDelay - frac;  // samples from the step
            const double arg = 2 * kCutoff * x;
            const double sinc = x == 0 ? 1.0 : std::sin(pi * arg) / (pi * arg);
            const double w = (x + taps / 2.0) / taps;  // 0..1 across the window
            const double window =
                w <= 0 || w >= 1 ? 0.0
                                 : 0.42 - 0.5 * std::cos(2 * pi * w) + 0.08 * std::cos(4 * pi * w);
            h[i] = sinc * window;
            total += h[i];
        }
        int64_t sum = 0;
        int biggest = 0;
        for (int i = 0; i < taps; ++i) {
            k[ph][i] = static_cast<int32_t>(std::lround(h[i] / total * (1 << kScaleBits)));
            sum += k[ph][i];
            if (k[ph][i] > k[ph][biggest]) biggest = i;
        }
        // Rounding's remainder onto the centre tap: each phase sums to 1 << 16 exactly.
        k[ph][biggest] += static_cast<int32_t>((int64_t{1} << kScaleBits) - sum);
    }
    return k;
}

const Kernel& kernel() {
    static const Kernel k = make_kernel();
    return k;
}
}  // namespace

BandLimitedSteps::BandLimitedSteps(uint64_t first) : pending_(kRing, 0), taken_(first) {}

int64_t& BandLimitedSteps::slot(uint64_t sample) {
    return pending_[sample & (kRing - 1)];
}

void BandLimitedSteps::add_step(uint64_t sample, uint32_t fraction, int32_t delta) {
    if (sample < taken_) sample = taken_;  // never behind what was taken
    fraction &= kFractions - 1;
    const auto& low = kernel()[fraction >> kBlendBits];
    const auto& high = kernel()[(fraction >> kBlendBits) + 1];
    const int64_t towards_high = fraction & ((1u << kBlendBits) - 1);
    const int64_t towards_low = (1 << kBlendBits) - towards_high;
    for (int i = 0; i < kTaps; ++i) {
        const int64_t tap = low[i] * towards_low + high[i] * towards_high;
        slot(sample + static_cast<uint64_t>(i)) += delta * tap;
    }
}

void BandLimitedSteps::take(uint64_t end, std::vector<int32_t>& out) {
    for (; taken_ < end; ++taken_) {
        int64_t& s = slot(taken_);
        sum_ += s;
        s = 0;
        out.push_back(static_cast<int32_t>(sum_ >> (kScaleBits + kBlendBits)));
    }
}

}  // namespace pc

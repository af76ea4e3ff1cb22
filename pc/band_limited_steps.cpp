#include "pc/band_limited_steps.h"

#include <array>
#include <cmath>
#include <numbers>

namespace pc {

namespace {
constexpr int kScaleBits = 16;
constexpr double kCutoff = 19'000.0 / 48'000.0;  // of the sample rate
// Ahead of the taken sample the ring holds the last step's kernel and the
// samples between: a power of two at least as wide as the longest take.
constexpr size_t kRing = 1 << 16;

using Kernel = std::array<std::array<int32_t, BandLimitedSteps::kTaps>, BandLimitedSteps::kPhases>;

Kernel make_kernel() {
    Kernel k{};
    constexpr int taps = BandLimitedSteps::kTaps;
    const double pi = std::numbers::pi;
    for (int ph = 0; ph < BandLimitedSteps::kPhases; ++ph) {
        const double frac = static_cast<double>(ph) / BandLimitedSteps::kPhases;
        std::array<double, taps> h{};
        double total = 0;
        for (int i = 0; i < taps; ++i) {
            const double x = i - BandLimitedSteps::kDelay - frac;  // samples from the step
            const double arg = 2 * kCutoff * x;
            const double sinc = x == 0 ? 1.0 : std::sin(pi * arg) / (pi * arg);
            const double w = (x + taps / 2.0) / taps;  // 0..1 across the window
            const double window = w <= 0 || w >= 1 ? 0.0
                                                   : 0.42 - 0.5 * std::cos(2 * pi * w) +
                                                         0.08 * std::cos(4 * pi * w);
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

void BandLimitedSteps::add_step(uint64_t sample, int phase, int32_t delta) {
    if (sample < taken_) sample = taken_;  // never behind what was taken
    const auto& k = kernel()[static_cast<size_t>(phase & (kPhases - 1))];
    for (int i = 0; i < kTaps; ++i) slot(sample + static_cast<uint64_t>(i)) += int64_t{delta} * k[i];
}

void BandLimitedSteps::take(uint64_t end, std::vector<int32_t>& out) {
    for (; taken_ < end; ++taken_) {
        int64_t& s = slot(taken_);
        sum_ += s;
        s = 0;
        out.push_back(static_cast<int32_t>(sum_ >> kScaleBits));
    }
}

}  // namespace pc

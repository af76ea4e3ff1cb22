// What the sound tests share: a machine whose samples are kept, and measures
// of a tone in them.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "host/headless/headless_host.h"
#include "pc/forwarding_host.h"
#include "pc/machine.h"
#include "pc/sound_rate.h"

namespace sound_test {

// The headless host, keeping every sample the machine hands over.
class KeptSamples final : public pc::ForwardingHost {
public:
    explicit KeptSamples(pc::Host& inner) : ForwardingHost(inner) {}
    bool wants_sound() const override { return true; }
    void play_samples(const int16_t* samples, size_t count) override {
        kept.insert(kept.end(), samples, samples + count);
        largest = std::max(largest, count);
    }
    std::vector<int16_t> kept;
    size_t largest = 0;  // the most handed over at once
};

struct SoundMachine {
    host::HeadlessHost headless;
    KeptSamples host{headless};
    std::unique_ptr<pc::Machine> machine =
        std::make_unique<pc::Machine>(host, pc::MachineOptions{.paced = false});
    pc::Machine& m() { return *machine; }
    void wait_ns(uint64_t ns) { machine->wait_until(machine->clock().now_ns() + ns); }
    // The PIT's channel 2 in mode 3 with `divisor`, let through to the speaker.
    void tone(uint16_t divisor) {
        machine->out(0x43, 0xB6);
        machine->out(0x42, static_cast<uint8_t>(divisor));
        machine->out(0x42, static_cast<uint8_t>(divisor >> 8));
        machine->out(0x61, static_cast<uint8_t>(machine->in(0x61) | 3));
    }
    // Everything up to now, handed over.
    const std::vector<int16_t>& samples() {
        machine->flush_sound();
        return host.kept;
    }
};

// The frequency of the rising zero crossings in samples [from, to), each
// crossing placed between its two samples.
inline double crossing_hz(const std::vector<int16_t>& s, size_t from, size_t to) {
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i) {
        if (s[i - 1] < 0 && s[i] >= 0) {
            const double at =
                static_cast<double>(i - 1) + static_cast<double>(-s[i - 1]) / (s[i] - s[i - 1]);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2) return 0;
    return (crossings - 1) * static_cast<double>(pc::kSampleHz) / (last - first);
}

// The magnitude spectrum of 2^k samples from `from`, under a Blackman-Harris
// window (sidelobes below -92 dB, so the measure sees what the sound holds).
inline std::vector<double> spectrum(const std::vector<int16_t>& s, size_t from, size_t n) {
    std::vector<std::complex<double>> a(n);
    const double pi = std::numbers::pi;
    for (size_t i = 0; i < n; ++i) {
        const double x = 2 * pi * static_cast<double>(i) / static_cast<double>(n - 1);
        const double w =
            0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
        a[i] = s[from + i] * w;
    }
    for (size_t i = 1, j = 0; i < n; ++i) {  // bit reversal
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2 * pi / static_cast<double>(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1;
            for (size_t k = 0; k < len / 2; ++k, w *= step) {
                const auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
    std::vector<double> mag(n / 2);
    for (size_t i = 0; i < n / 2; ++i) mag[i] = std::abs(a[i]);
    return mag;
}

}  // namespace sound_test

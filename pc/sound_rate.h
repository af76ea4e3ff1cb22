// The rate of the machine's sound: sample n is at n / 48 000 s of machine time.
#pragma once

#include <cstdint>

namespace pc {

inline constexpr uint64_t kSampleHz = 48'000;

// The samples due by machine time `ns`: floor(ns × 48 000 / 10^9).
constexpr uint64_t samples_due(uint64_t ns) {
    return ns / 1'000'000'000 * kSampleHz + ns % 1'000'000'000 * kSampleHz / 1'000'000'000;
}

}  // namespace pc

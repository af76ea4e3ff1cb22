// When beeps_for_an_hour beeps: at the refreshes (counted from its first
// retrace wait) listed, a minute apart and each at another phase of the
// refresh against the sound's samples, the last in the hour's final minute.
#pragma once

#include <array>
#include <cstdint>

namespace beeps {

inline constexpr uint32_t kRefreshes = 252'320;  // an hour: 3600 s × 70.086 a second, and a little
inline constexpr uint16_t kDivisor = 1193;       // 1000.15 Hz
inline constexpr uint32_t kBeepRefreshes = 7;    // 0.1 s

inline constexpr std::array<uint32_t, 60> kBeeps = [] {
    std::array<uint32_t, 60> at{};
    for (uint32_t i = 0; i < at.size(); ++i) at[i] = 100 + i * 4203 + i * 37 % 70;
    return at;
}();

}  // namespace beeps

/*
 * Gathers peak and sum of squares over any number of add() calls until take() turns them into a
 * level and resets, and maps decibels to a bar length.
 */
#include "host/sdl2/sound_level.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {
constexpr double kFloorDb = -60.0;
}  // namespace

void LevelMeter::add(const int16_t* samples, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const int32_t v = samples[i];
        const int32_t magnitude = v < 0 ? -v : v;  // -32768 is 32768, in 32 bits
        peak_ = std::max(peak_, magnitude);
        sum_of_squares_ += static_cast<uint64_t>(int64_t{v} * v);
    }
    count_ += count;
}

pc::SoundLevel LevelMeter::take() {
    pc::SoundLevel level;
    level.samples = static_cast<uint32_t>(std::min<uint64_t>(count_, UINT32_MAX));
    level.peak = peak_;
    // No samples gives 0 rather than the NaN of 0/0.
    level.rms = count_ == 0 ? 0.0 : std::sqrt(double(sum_of_squares_) / double(count_));
    *this = LevelMeter{};
    return level;
}

int meter_pixels(double dbfs, int width) {
    if (!(dbfs > kFloorDb)) return 0;  // silence (-inf) and NaN light nothing
    // With width 100, -30 dB lights 50 pixels, and anything above 0 dB stays at 100.
    const double lit = std::min(1.0, (dbfs - kFloorDb) / -kFloorDb) * width;
    return static_cast<int>(std::lround(lit));
}

}  // namespace host

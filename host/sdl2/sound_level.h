// The inspector's level meter: the peak and root mean square of the samples
// the machine made since the frame before, measured as they pass to the host.
// Pure arithmetic, no clock: a refresh's 684 samples cost a few hundred
// nanoseconds on the machine's thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/sound_snapshot.h"

namespace host {

class LevelMeter {
public:
    void add(const int16_t* samples, size_t count);
    // The level of what was added since the last take, then starts again.
    pc::SoundLevel take();

private:
    uint64_t count_ = 0;
    uint64_t sum_of_squares_ = 0;  // 48 000 × 32768² a second: room for 2 hours at once
    int32_t peak_ = 0;
};

// The meter's bar: how many of `width` pixels a level of `dbfs` lights, the
// scale running from -60 dB (none) to 0 dB (all).
int meter_pixels(double dbfs, int width);

}  // namespace host

#include "pc/sound.h"

#include <algorithm>

#include "pc/sound_rate.h"

namespace pc {

Sound::Sound(uint64_t now_ns)
    : speaker_(Pit::cycle_at(now_ns)), made_(Speaker::sample_of_cycle(Pit::cycle_at(now_ns))) {}

void Sound::advance(Pit& pit, uint64_t now_ns) {
    speaker_out_.clear();
    speaker_.advance(pit, now_ns, speaker_out_);
    // The speaker finishes samples to its last input cycle; the card keeps pace.
    const size_t count = speaker_out_.size();
    fm_out_.clear();
    fm_.render(count, fm_out_);
    for (size_t i = 0; i < count; ++i) {
        const int32_t mixed = speaker_out_[i] + fm_out_[i];
        pending_.push_back(static_cast<int16_t>(std::clamp(mixed, -32768, 32767)));
    }
    made_ += count;
}

}  // namespace pc

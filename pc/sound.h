// The machine's sound: the speaker and the FM card mixed at 48 kHz, mono,
// 16-bit, on machine time.
//
// Sample n stands for machine time n / 48 000 s (the speaker's steps are drawn
// 16 samples, 333 µs, late: band_limited_steps.h). The machine advances the
// sound to its present before any port write that changes what is heard, and
// at each point it presents a frame or takes input; the samples made so far
// wait in pending() until the machine hands them to its host
// (Host::play_samples), a second of machine time at most. A host that plays
// no sound (Host::wants_sound) has none made. Nothing here reads a clock: the same program makes
// the same samples, bit for bit, on every run on the virtual clock, and a second of machine time
// makes 48 000 samples whatever the host's speed.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/fm_card.h"
#include "pc/pit.h"
#include "pc/speaker.h"

namespace pc {

class Sound {
public:
    explicit Sound(uint64_t now_ns);

    // Makes every sample due by machine time `now_ns`.
    void advance(Pit& pit, uint64_t now_ns);
    Speaker& speaker() { return speaker_; }
    FmCard& fm() { return fm_; }

    // The samples made and not yet taken; take() empties it.
    const std::vector<int16_t>& pending() const { return pending_; }
    void take() { pending_.clear(); }
    // Samples made since power-on (taken or not).
    uint64_t made() const { return made_; }

private:
    Speaker speaker_;
    FmCard fm_;
    uint64_t made_;  // the next sample to make
    std::vector<int32_t> speaker_out_;
    std::vector<int32_t> fm_out_;
    std::vector<int16_t> pending_;
};

}  // namespace pc

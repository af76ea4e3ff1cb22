// The machine's samples as a video recording takes them: from the sample at
// the start of the refresh its first frame was shown in, so that sound and
// picture start together in the file.
//
// The machine hands its samples over before it presents the frame they lead
// up to (pc/machine.h), so the samples of the first frame's refresh have
// passed by when the recording learns where it starts: the last of them are
// kept until then (a refresh and a little more). After the start every sample
// passes straight through, counted by its index on the machine's sample clock
// (sample n at n / 48 000 s), never by the wall clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

class SoundFromFirstFrame {
public:
    // Samples kept before the start: more than a refresh (686 samples).
    static constexpr size_t kKept = 2048;

    // `count` samples, the first at index `first` (each call follows the last).
    // Returns the ones the recording takes: none before start().
    const std::vector<int16_t>& add(uint64_t first, const int16_t* samples, size_t count);
    // The recording starts at sample `index`: returns the samples from it on
    // that came before (silence in place of any not kept).
    const std::vector<int16_t>& start(uint64_t index);
    bool started() const { return started_; }
    // The index of the next sample the recording takes.
    uint64_t next() const { return next_; }

private:
    bool started_ = false;
    uint64_t next_ = 0;  // before start: the index after the last kept
    std::vector<int16_t> kept_;
    std::vector<int16_t> out_;
};

}  // namespace host

// The program's frames a second as the inspector shows it, on the machine's
// clock: every frame the program presents is counted where it is presented
// (the machine's thread), so the window, which draws only the newest state it
// finds, cannot miss frames, and a paused or stepped machine reads the rate it
// ran at rather than the window's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace host {

class FrameRate {
public:
    // A frame presented at machine time `time_ns` (never earlier than the last).
    void presented(uint64_t time_ns);
    // Frames a second over the last second of machine time up to the newest
    // frame: the intervals between its frames over the time they span. None
    // while they span less than kShortestSpanNs (the program's first frames,
    // two in one refresh: no rate yet; --unpaced, all at one instant).
    std::optional<double> per_second() const;

    static constexpr uint64_t kShortestSpanNs = 250'000'000;

    // At most this many frames are kept: a program presenting faster than
    // this a second is measured over a shorter span.
    static constexpr size_t kMostKept = 4096;

private:
    std::deque<uint64_t> times_;
};

}  // namespace host

/*
 * Keeps a sliding window of presentation times, trimmed as frames arrive, and derives the rate
 * from its two ends.
 */
#include "host/sdl2/frame_rate.h"

namespace host {

namespace {
constexpr uint64_t kSpanNs = 1'000'000'000;
}  // namespace

void FrameRate::presented(uint64_t time_ns) {
    if (!times_.empty() && time_ns < times_.back()) times_.clear();  // a clock set back
    times_.push_back(time_ns);
    while (times_.size() > kMostKept || time_ns - times_.front() > kSpanNs) times_.pop_front();
}

std::optional<double> FrameRate::per_second() const {
    if (times_.size() < 2 || times_.back() - times_.front() < kShortestSpanNs) return std::nullopt;
    // Intervals are counted, not frames: 61 times spanning one second give 60.
    return double(times_.size() - 1) * 1e9 / double(times_.back() - times_.front());
}

}  // namespace host

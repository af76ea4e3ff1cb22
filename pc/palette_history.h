// The colour registers as they were shown at each refresh of the last minutes
// of a run: the inspector's palette strip (x the refresh, y the register) and
// a state dump's palette-history.png. Kept by whoever sees the frames
// presented (record()); read from any thread.
//
// A refresh at which no frame was presented keeps the registers of the one
// before (what the screen went on showing). At most kRefreshes are held, about
// three minutes, 768 bytes each (9.7 MB once full); older ones are dropped.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "pc/host.h"

namespace pc {

class PaletteHistory {
public:
    using Registers = std::array<DacColor, 256>;
    static constexpr size_t kRefreshes = 12'616;  // 180 s at 70.086 a second

    explicit PaletteHistory(size_t capacity = kRefreshes) : capacity_(capacity ? capacity : 1) {}

    // The registers shown at `refresh` (a later record at the same refresh replaces it).
    void record(uint64_t refresh, const Registers& registers);

    // What is held, from the oldest refresh to the newest, taken at once.
    struct Span {
        uint64_t first = 0;            // the oldest refresh held
        std::vector<Registers> shown;  // one a refresh from `first` on
    };
    // The refreshes held up to `last` (all held when none is past it), at most
    // `most` of the newest.
    Span span(uint64_t last = UINT64_MAX, size_t most = SIZE_MAX) const;

private:
    void push(const Registers& registers);  // the next refresh

    const size_t capacity_;
    mutable std::mutex mutex_;
    std::vector<Registers> ring_;  // grows to capacity_, then wraps at oldest_
    size_t oldest_ = 0;
    uint64_t first_ = 0;  // the refresh of ring_[oldest_]
    bool any_ = false;
};

}  // namespace pc

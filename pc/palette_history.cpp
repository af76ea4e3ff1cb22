/*
 * Keeps one set of registers for each consecutive refresh in a ring, so a refresh number follows
 * from first_ and the distance from oldest_. Recording fills any gap to keep that true, and span()
 * copies a stretch out under the same lock.
 */
#include "pc/palette_history.h"

#include <algorithm>

namespace pc {

// The caller holds mutex_. With capacity 3 and refreshes 10 to 12 held, pushing 13 overwrites slot
// 0 and makes first_ 11.
void PaletteHistory::push(const Registers& registers) {
    if (ring_.size() < capacity_) {
        ring_.push_back(registers);
        return;
    }
    ring_[oldest_] = registers;
    oldest_ = (oldest_ + 1) % capacity_;
    ++first_;
}

void PaletteHistory::record(uint64_t refresh, const Registers& registers) {
    std::lock_guard lock(mutex_);
    if (!any_) {
        any_ = true;
        first_ = refresh;
        ring_.push_back(registers);
        return;
    }
    const uint64_t last = first_ + ring_.size() - 1;
    if (refresh < last) return;  // machine time never goes back
    if (refresh == last) {
        // The newest entry sits just before oldest_, wrapping to the end when oldest_ is 0.
        ring_[(oldest_ + ring_.size() - 1) % ring_.size()] = registers;
        return;
    }
    // The refreshes between showed what was shown last; a gap longer than the
    // history is the history's whole length of it.
    const uint64_t gap = refresh - last - 1;
    // With capacity 4, going from 10 to 20 leaves copies for 17 to 19, then 20.
    if (gap >= capacity_) {
        const Registers before = ring_[(oldest_ + ring_.size() - 1) % ring_.size()];
        ring_.assign(capacity_ - 1, before);
        oldest_ = 0;
        first_ = refresh - (capacity_ - 1);
        ring_.push_back(registers);
        return;
    }
    for (uint64_t i = 0; i < gap; ++i) {
        const Registers before = ring_[(oldest_ + ring_.size() - 1) % ring_.size()];
        push(before);
    }
    push(registers);
}

PaletteHistory::Span PaletteHistory::span(uint64_t last, size_t most) const {
    std::lock_guard lock(mutex_);
    Span span;
    if (!any_ || ring_.empty() || last < first_) return span;
    size_t count = std::min<uint64_t>(ring_.size(), last - first_ + 1);
    // Drops the oldest: holding 10 to 19, last 17 and most 3 give 15 to 17.
    const size_t skip = count > most ? count - most : 0;
    count -= skip;
    span.first = first_ + skip;
    span.shown.reserve(count);
    for (size_t i = 0; i < count; ++i)
        span.shown.push_back(ring_[(oldest_ + skip + i) % ring_.size()]);
    return span;
}

}  // namespace pc

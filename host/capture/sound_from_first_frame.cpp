#include "host/capture/sound_from_first_frame.h"

#include <algorithm>

namespace host {

const std::vector<int16_t>& SoundFromFirstFrame::add(uint64_t first, const int16_t* samples,
                                                     size_t count) {
    out_.clear();
    if (!started_) {
        if (first != next_) kept_.clear();  // not the samples that follow: start over
        kept_.insert(kept_.end(), samples, samples + count);
        if (kept_.size() > kKept)
            kept_.erase(kept_.begin(), kept_.end() - static_cast<ptrdiff_t>(kKept));
        next_ = first + count;
        return out_;
    }
    // Whatever the hand-over, the file's samples stay on the machine's count:
    // a gap is silence, and what came before the next sample is dropped.
    const uint64_t end = first + count;
    if (end <= next_) return out_;
    if (first > next_) out_.assign(static_cast<size_t>(first - next_), 0);
    const size_t skip = first < next_ ? static_cast<size_t>(next_ - first) : 0;
    out_.insert(out_.end(), samples + skip, samples + count);
    next_ = end;
    return out_;
}

const std::vector<int16_t>& SoundFromFirstFrame::start(uint64_t index) {
    out_.clear();
    started_ = true;
    const uint64_t kept_from = next_ - kept_.size();
    if (index >= next_) {
        next_ = index;  // the first sample is still to come
    } else if (index >= kept_from) {
        out_.assign(kept_.begin() + static_cast<ptrdiff_t>(index - kept_from), kept_.end());
    } else {
        // Older than what is kept (never so while the machine hands its
        // samples over as it presents): silence before the oldest, at most kKept.
        out_.assign(static_cast<size_t>(std::min<uint64_t>(kept_from - index, kKept)), 0);
        out_.insert(out_.end(), kept_.begin(), kept_.end());
    }
    kept_.clear();
    kept_.shrink_to_fit();
    return out_;
}

}  // namespace host

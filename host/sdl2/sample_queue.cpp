/*
 * Keeps the newest samples in a ring described by head_ and size_, from which push() works out
 * where to write; a copy that reaches the ring's end goes on at its start. The capacity must be
 * above zero, since positions are taken modulo it.
 */
#include "host/sdl2/sample_queue.h"

#include <algorithm>

namespace host {

void SampleQueue::push(const int16_t* samples, size_t count) {
    const std::lock_guard<std::mutex> hold(lock_);
    const size_t capacity = ring_.size();
    if (count >= capacity) {  // only the newest fit
        samples += count - capacity;
        count = capacity;
    }
    if (size_ + count > capacity) {  // the oldest give way
        const size_t dropped = size_ + count - capacity;
        head_ = (head_ + dropped) % capacity;
        size_ -= dropped;
    }
    // With capacity 8, head_ 6 and size_ 5, pushing 6 drops 3: head_ becomes 1, size_ 2 and tail
    // 3, so 5 are copied up to the end and 1 at index 0.
    size_t tail = (head_ + size_) % capacity;
    for (size_t done = 0; done < count;) {
        const size_t run = std::min(count - done, capacity - tail);
        std::copy(samples + done, samples + done + run,
                  ring_.begin() + static_cast<ptrdiff_t>(tail));
        done += run;
        tail = (tail + run) % capacity;
    }
    size_ += count;
    dry_ = false;
}

size_t SampleQueue::pull(int16_t* out, size_t count) {
    const std::lock_guard<std::mutex> hold(lock_);
    const size_t capacity = ring_.size();
    const size_t taken = std::min(count, size_);
    for (size_t done = 0; done < taken;) {
        const size_t run = std::min(taken - done, capacity - head_);
        std::copy(ring_.begin() + static_cast<ptrdiff_t>(head_),
                  ring_.begin() + static_cast<ptrdiff_t>(head_ + run), out + done);
        done += run;
        head_ = (head_ + run) % capacity;
    }
    size_ -= taken;
    // Taking exactly the last sample does not count as dry; on a short pull the rest of out is
    // left untouched.
    if (taken < count) dry_ = true;
    return taken;
}

size_t SampleQueue::size() const {
    const std::lock_guard<std::mutex> hold(lock_);
    return size_;
}

// dry_ stays as it was: only a push resets it.
void SampleQueue::clear() {
    const std::lock_guard<std::mutex> hold(lock_);
    head_ = 0;
    size_ = 0;
}

bool SampleQueue::ran_dry() const {
    const std::lock_guard<std::mutex> hold(lock_);
    return dry_;
}

}  // namespace host

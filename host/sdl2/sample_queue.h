// The samples waiting for the sound device: the machine's thread pushes each
// batch, the device's thread pulls what it plays. A ring of fixed size under a
// lock held for a copy: nothing is allocated once it is made. (SDL's own queue
// plays from a thread of 64 KiB, which a program with more thread-local
// storage than that cannot start.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace host {

class SampleQueue {
public:
    explicit SampleQueue(size_t capacity) : ring_(capacity) {}

    // Appends `count` samples; past the capacity the oldest give way.
    void push(const int16_t* samples, size_t count);
    // Takes up to `count` samples into `out`, oldest first; how many there were.
    // Fewer than asked means the queue ran dry: ran_dry() says so until the next push.
    size_t pull(int16_t* out, size_t count);
    size_t size() const;
    void clear();
    bool ran_dry() const;

private:
    mutable std::mutex lock_;
    std::vector<int16_t> ring_;
    size_t head_ = 0;  // the oldest sample
    size_t size_ = 0;
    bool dry_ = false;
};

}  // namespace host

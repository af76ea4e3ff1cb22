// Finished frames from the machine's thread to the window's, through three slots.
//
// The machine writes into the back slot and publishes it; the window takes the
// newest published slot as its front. The third slot lets either side work
// while the other holds one, so neither ever waits: a frame the window had no
// time to show is replaced by the next, and every frame it shows is exactly one
// frame the machine completed, never part of one. One writer thread and one
// reader thread; the slots' contents belong to whoever holds them.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "pc/host.h"

namespace host {

struct FrameSlot : pc::FrameCopy {
    uint64_t number = 0;  // 1, 2, ... in the order published
};

class FrameExchange {
public:
    // Writer: the slot to fill, then publish() it.
    FrameSlot& back() { return slots_[back_]; }
    void publish();

    // Reader: makes the newest published frame the front; false when nothing
    // new was published since the last take.
    bool take();
    // The frame the reader holds (number 0 until the first take).
    const FrameSlot& front() const { return slots_[front_]; }

private:
    static constexpr uint8_t kFresh = 0x4;  // the middle slot holds an untaken frame

    std::array<FrameSlot, 3> slots_{};
    uint8_t back_ = 0;                // writer's
    uint8_t front_ = 1;               // reader's
    std::atomic<uint8_t> middle_{2};  // index | kFresh
    uint64_t published_ = 0;          // writer's count
};

}  // namespace host

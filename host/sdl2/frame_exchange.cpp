#include "host/sdl2/frame_exchange.h"

namespace host {

void FrameExchange::publish() {
    slots_[back_].number = ++published_;
    // Release: the slot's bytes are visible to the reader that acquires it.
    const uint8_t previous =
        middle_.exchange(static_cast<uint8_t>(back_ | kFresh), std::memory_order_acq_rel);
    back_ = previous & 0x3;
}

bool FrameExchange::take() {
    if ((middle_.load(std::memory_order_acquire) & kFresh) == 0) return false;
    const uint8_t previous = middle_.exchange(front_, std::memory_order_acq_rel);
    front_ = previous & 0x3;
    return true;
}

}  // namespace host

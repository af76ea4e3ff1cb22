// The last frame a host passed on, so that it need not pass on the same again:
// a program waiting for a key presents the same frame every refresh.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "pc/host.h"

namespace pc {

class FrameMemory {
public:
    // True, keeping `frame`, when it differs from the frame kept (or none is).
    bool keep_if_changed(const Frame& frame) {
        static_assert(sizeof(DacColor) == 3, "the colour registers compare as bytes");
        if (kept_ && frame.pixel_mask == kept_frame_.pixel_mask &&
            std::memcmp(frame.dac->data(), kept_frame_.dac.data(), sizeof kept_frame_.dac) == 0 &&
            std::memcmp(frame.pixels, kept_frame_.pixels.data(), kept_frame_.pixels.size()) == 0) {
            return false;
        }
        kept_frame_.assign(frame);
        kept_ = true;
        return true;
    }
    // After a mode change the next frame is passed on whatever it holds.
    void forget() { kept_ = false; }

    const FrameCopy& frame() const { return kept_frame_; }
    const std::array<uint8_t, kScreenBytes>& pixels() const { return kept_frame_.pixels; }
    const std::array<DacColor, 256>& dac() const { return kept_frame_.dac; }
    uint8_t mask() const { return kept_frame_.pixel_mask; }

private:
    FrameCopy kept_frame_;
    bool kept_ = false;
};

}  // namespace pc

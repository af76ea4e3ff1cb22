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
        if (kept_ && frame.pixel_mask == mask_ &&
            std::memcmp(frame.dac->data(), dac_.data(), sizeof dac_) == 0 &&
            std::memcmp(frame.pixels, pixels_.data(), pixels_.size()) == 0) {
            return false;
        }
        std::memcpy(pixels_.data(), frame.pixels, pixels_.size());
        dac_ = *frame.dac;
        mask_ = frame.pixel_mask;
        kept_ = true;
        return true;
    }
    // After a mode change the next frame is passed on whatever it holds.
    void forget() { kept_ = false; }

    const std::array<uint8_t, 320 * 200>& pixels() const { return pixels_; }
    const std::array<DacColor, 256>& dac() const { return dac_; }
    uint8_t mask() const { return mask_; }

private:
    std::array<uint8_t, 320 * 200> pixels_{};
    std::array<DacColor, 256> dac_{};
    uint8_t mask_ = 0xFF;
    bool kept_ = false;
};

}  // namespace pc

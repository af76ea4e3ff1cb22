/*
 * Resets the palette to black and reads it back one channel a call: red, green, blue, then the
 * next entry.
 */
#include "pc/dac.h"

namespace pc {

void Dac::reset() {
    entries_.fill({0, 0, 0});
    mask_ = 0xFF;
    write_index_ = read_index_ = 0;
    write_step_ = read_step_ = 0;
    reading_ = false;
}

uint8_t Dac::read_p3c9() {
    const DacColor& c = entries_[read_index_];
    const uint8_t channel[3] = {c.r, c.g, c.b};
    const uint8_t v = channel[read_step_];
    if (++read_step_ == 3) {
        read_step_ = 0;
        // The cast wraps entry 255 to 0.
        read_index_ = static_cast<uint8_t>(read_index_ + 1);
    }
    return v;
}

}  // namespace pc

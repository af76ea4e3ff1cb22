#include "pc/dac.h"

namespace pc {

void Dac::reset() {
    entries_.fill({0, 0, 0});
    mask_ = 0xFF;
    write_index_ = read_index_ = 0;
    write_step_ = read_step_ = 0;
    reading_ = false;
}

void Dac::write_p3c7(uint8_t index) {
    read_index_ = index;
    read_step_ = 0;
    reading_ = true;
}

void Dac::write_p3c8(uint8_t index) {
    write_index_ = index;
    write_step_ = 0;
    reading_ = false;
}

uint8_t Dac::read_p3c9() {
    const DacColor& c = entries_[read_index_];
    const uint8_t channel[3] = {c.r, c.g, c.b};
    const uint8_t v = channel[read_step_];
    if (++read_step_ == 3) {
        read_step_ = 0;
        read_index_ = static_cast<uint8_t>(read_index_ + 1);
    }
    return v;
}

void Dac::write_p3c9(uint8_t value) {
    write_latch_[write_step_] = value & 63;
    if (++write_step_ == 3) {
        entries_[write_index_] = {write_latch_[0], write_latch_[1], write_latch_[2]};
        write_step_ = 0;
        write_index_ = static_cast<uint8_t>(write_index_ + 1);
    }
}

}  // namespace pc

// What makes the machine's sound, copied out for state dumps and shots: the FM
// card's registers as last written, its timers and status, and the speaker's
// timer channel 2 with port 61h.
#pragma once

#include <array>
#include <cstdint>

#include "pc/fm_card.h"
#include "pc/pit.h"

namespace pc {

class Machine;

struct SoundState {
    uint64_t time_ns = 0;
    std::array<uint8_t, 256> fm_registers{};  // the one bank, at 388h and 389h
    uint8_t fm_index = 0;                     // the register 388h selects
    uint8_t fm_status = 0;                    // what a read of 388h would show
    std::array<FmCard::TimerState, 2> fm_timers{};
    Pit::Programmed speaker_channel;  // timer channel 2
    uint8_t port61 = 0;               // bit 0 channel 2's gate, bit 1 the speaker's data
};

SoundState take_sound_state(Machine& machine);

}  // namespace pc

/*
 * Copies the state of the sound devices out of a machine into a plain value, without advancing the
 * sound first.
 */
#include "pc/sound_state.h"

#include "pc/machine.h"

namespace pc {

SoundState take_sound_state(Machine& machine) {
    SoundState s;
    // Read once, so that the status and both timers describe the same instant.
    s.time_ns = machine.clock().now_ns();
    const FmCard& fm = machine.sound().fm();
    for (size_t i = 0; i < s.fm_registers.size(); ++i)
        s.fm_registers[i] = fm.reg(static_cast<uint8_t>(i));
    s.fm_index = fm.index();
    s.fm_status = fm.status_at(s.time_ns);
    for (int i = 0; i < 2; ++i) s.fm_timers[size_t(i)] = fm.timer(i, s.time_ns);
    s.speaker_channel = machine.pit().programmed(2);
    s.port61 = machine.port61();
    return s;
}

}  // namespace pc

// The machine's sound devices as the inspector shows them: timer channel 2 and
// port 61h (the speaker), the FM card's nine channels, its timers and status;
// and the level of the samples made since the frame before, which the host
// that sees them measures (host/sdl2/sound_level.h).
#pragma once

#include <array>
#include <cstdint>

#include "pc/sound_state.h"

namespace pc {

class Machine;

struct SpeakerView {
    uint8_t mode = 3;       // timer channel 2's, 0-5
    uint32_t divisor = 0;   // its count, 1..65536
    bool counting = false;  // a count is loaded
    bool gate = false;      // port 61h bit 0: channel 2 counts
    bool data = false;      // port 61h bit 1: its output reaches the cone
    // Modes 2 and 3 repeat: a tone of 1 193 182 Hz / divisor; the others are one-shots.
    bool periodic() const { return mode == 2 || mode == 3; }
    double frequency_hz() const;
    // The cone follows the timer: both bits set, a count loaded.
    bool on() const { return gate && data && counting; }
};

struct FmChannelView {
    uint16_t fnum = 0;  // F-number, 10 bits (registers A0h-A8h, B0h-B8h bits 0-1)
    uint8_t block = 0;  // octave, B0h-B8h bits 2-4
    bool key_on = false;
    // F-number × 49 716 Hz / 2^(20 − block).
    double frequency_hz() const;
};

struct FmView {
    std::array<FmChannelView, 9> channels{};
    uint8_t timer1 = 0, timer2 = 0;  // registers 2 and 3: the counts they start from
    uint8_t control = 0;             // register 4: masks (bits 6, 5), started (bits 0, 1)
    uint8_t status = 0;              // what a read of 388h shows now
};

struct SoundLevel {
    uint32_t samples = 0;  // measured since the frame before
    int32_t peak = 0;      // the largest magnitude, 0..32768
    double rms = 0;        // root mean square, 0..32768
    // The level against full scale (32768): 0 dB at most; -inf for silence.
    double rms_dbfs() const;
    double peak_dbfs() const;
};

struct SoundSnapshot {
    bool made = false;  // the machine makes sound for its host (else no level)
    SpeakerView speaker;
    FmView fm;
    SoundLevel level;
};

// What the inspector shows of `state` (the level is the host's to fill).
SoundSnapshot describe_sound(const SoundState& state, bool made);
// The installed machine's sound devices, read without changing what the
// program sees (the FM card's flags as its next read would find them).
SoundSnapshot take_sound_snapshot(Machine& machine);

}  // namespace pc

/*
 * Turns a raw copy of the sound registers into the fields and units an inspector displays.
 * take_sound_snapshot() copies the state first and describe_sound() decodes that copy, so the
 * decoding itself needs no machine. The views keep register values and work out pitches and
 * decibels only when asked.
 */
#include "pc/sound_snapshot.h"

#include <cmath>
#include <limits>

#include "pc/machine.h"
#include "pc/pit.h"

namespace pc {

namespace {
constexpr double kFullScale = 32768.0;
constexpr double kFmClockHz = 49'716.0;  // the chip's sample rate: 14.318 MHz / 288

double dbfs(double level) {
    if (level <= 0) return -std::numeric_limits<double>::infinity();
    return 20.0 * std::log10(level / kFullScale);
}
}  // namespace

double SpeakerView::frequency_hz() const {
    // A divisor still at 0 reads as 0 Hz, not as infinity.
    return periodic() && divisor != 0 ? double(Pit::kInputHz) / divisor : 0.0;
}

double FmChannelView::frequency_hz() const {
    // With fnum 577 and block 4 the divisor is 2^16: 577 × 49 716 / 65 536 = 437.7 Hz.
    return fnum * kFmClockHz / double(uint32_t{1} << (20 - block));
}

double SoundLevel::rms_dbfs() const {
    return dbfs(rms);
}

double SoundLevel::peak_dbfs() const {
    return dbfs(peak);
}

SoundSnapshot describe_sound(const SoundState& state, bool made) {
    SoundSnapshot s;
    s.made = made;
    const Pit::Programmed& ch2 = state.speaker_channel;
    s.speaker = {ch2.mode, ch2.period, ch2.counting, (state.port61 & 1) != 0,
                 (state.port61 & 2) != 0};
    const auto& reg = state.fm_registers;
    for (uint8_t i = 0; i < 9; ++i) {
        // For channel 0, A0h = 41h and B0h = 32h give fnum 241h (577), block 4 and key on.
        const uint8_t high = reg[0xB0u + i];
        s.fm.channels[i] = {static_cast<uint16_t>(reg[0xA0u + i] | (high & 3) << 8),
                            static_cast<uint8_t>(high >> 2 & 7), (high & 0x20) != 0};
    }
    s.fm.timer1 = reg[2];
    s.fm.timer2 = reg[3];
    s.fm.control = reg[4];
    s.fm.status = state.fm_status;
    return s;
}

SoundSnapshot take_sound_snapshot(Machine& machine) {
    return describe_sound(take_sound_state(machine), machine.makes_sound());
}

}  // namespace pc

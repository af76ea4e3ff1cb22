#include "pc/sound_snapshot.h"

#include <cmath>
#include <limits>

#include "pc/machine.h"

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
    return periodic() && divisor != 0 ? double(Pit::kInputHz) / divisor : 0.0;
}

double FmChannelView::frequency_hz() const {
    return fnum * kFmClockHz / double(uint32_t{1} << (20 - block));
}

double SoundLevel::rms_dbfs() const {
    return dbfs(rms);
}

double SoundLevel::peak_dbfs() const {
    return dbfs(peak);
}

SoundSnapshot take_sound_snapshot(Machine& machine) {
    SoundSnapshot s;
    s.made = machine.makes_sound();
    const Pit::Setting ch2 = machine.pit().setting(2);
    s.speaker = {ch2.mode, ch2.period, ch2.counting, (machine.port61() & 1) != 0,
                 (machine.port61() & 2) != 0};
    FmCard& fm = machine.sound().fm();
    for (uint8_t i = 0; i < 9; ++i) {
        const uint8_t high = fm.reg(static_cast<uint8_t>(0xB0 + i));
        s.fm.channels[i] = {
            static_cast<uint16_t>(fm.reg(static_cast<uint8_t>(0xA0 + i)) | (high & 3) << 8),
            static_cast<uint8_t>(high >> 2 & 7), (high & 0x20) != 0};
    }
    s.fm.timer1 = fm.reg(2);
    s.fm.timer2 = fm.reg(3);
    s.fm.control = fm.reg(4);
    // The flags as the next read would find them: a read changes nothing but them,
    // and they follow from machine time alone.
    s.fm.status = fm.read_status(machine.clock().now_ns());
    return s;
}

}  // namespace pc

/*
 * Formats the machine's sound state as text lines, one part for the speaker and one for the FM
 * card. Both functions only read the SoundState they are given and lay out lines in a fixed buffer
 * before handing back a string, so the same state gives the same text.
 */
#include "host/capture/sound_state_text.h"

#include <cstdio>

#include "pc/pit.h"

namespace host {

namespace {

// Whole numbers throughout, so no digit is lost as in a double: 1 500 000 000 ns gives
// 1.500000000, the fraction padded to nine digits.
std::string seconds(uint64_t ns) {
    char text[32];
    std::snprintf(text, sizeof text, "%llu.%09llu",
                  static_cast<unsigned long long>(ns / 1'000'000'000u),
                  static_cast<unsigned long long>(ns % 1'000'000'000u));
    return text;
}

}  // namespace

std::string speaker_lines(const pc::SoundState& s) {
    const pc::Pit::Programmed& ch = s.speaker_channel;
    char text[256];
    // With port61 at 02 the data bit is on but the gate is off, so the last line says held by port
    // 61h; with 01 it says off.
    const bool gate = (s.port61 & 1) != 0, data = (s.port61 & 2) != 0;
    // `at` is the length so far, and each later snprintf starts there, over the closing zero of
    // the one before.
    int at = std::snprintf(
        text, sizeof text, "pit2 mode %u count %u%s%s\nport61 %02X gate %s data %s\n",
        unsigned(ch.mode), unsigned(ch.period), ch.bcd ? " bcd" : "", ch.counting ? "" : " stopped",
        unsigned(s.port61), gate ? "on" : "off", data ? "on" : "off");
    if (ch.next_period != 0)
        at += std::snprintf(text + at, sizeof text - size_t(at), "pit2_next_count %u\n",
                            unsigned(ch.next_period));
    // A tone is heard while channel 2 counts in mode 3 with both bits set.
    if (gate && data && ch.counting && ch.mode == 3)
        std::snprintf(text + at, sizeof text - size_t(at), "speaker tone %.2f Hz\n",
                      double(pc::Pit::kInputHz) / ch.period);
    else
        std::snprintf(text + at, sizeof text - size_t(at), "speaker %s\n",
                      data ? "held by port 61h" : "off");
    return text;
}

std::string fm_text(const pc::SoundState& s) {
    std::string text =
        "# The FM card: 388h selects a register (and reads the status), 389h writes it.\n"
        "# It has one bank of 256 registers; each is shown as last written (register 4\n"
        "# keeps its last write without bit 7, which clears the flags).\n";
    char line[160];
    std::snprintf(line, sizeof line, "index %02X\nstatus %02X\n", unsigned(s.fm_index),
                  unsigned(s.fm_status));
    text += line;
    // Timer 1 has mask bit 0x40 and 80 us steps, timer 2 has 0x20 and 320 us. The count runs up to
    // 256, so F0 on timer 1 means (256 - 240) * 80 = 1280 us, and 00 the longest period, 20480 us.
    const uint8_t masks[2] = {0x40, 0x20};
    const unsigned step_us[2] = {80, 320};
    for (int i = 0; i < 2; ++i) {
        const pc::FmCard::TimerState& t = s.fm_timers[size_t(i)];
        const uint8_t count = s.fm_registers[size_t(2 + i)];
        std::snprintf(line, sizeof line, "timer%d count %02X period %u us %s %s", i + 1,
                      unsigned(count), (256u - count) * step_us[i],
                      t.running ? "running" : "stopped",
                      (s.fm_registers[4] & masks[i]) != 0 ? "masked" : "unmasked");
        text += line;
        if (t.running) text += " next_overflow " + seconds(t.next_overflow_ns);
        text += "\n";
    }
    text += "# register: its value and the 15 after it\n";
    for (int row = 0; row < 16; ++row) {
        int at = std::snprintf(line, sizeof line, "%02X:", row * 16);
        for (int col = 0; col < 16; ++col)
            at += std::snprintf(line + at, sizeof line - size_t(at), " %02X",
                                unsigned(s.fm_registers[size_t(row * 16 + col)]));
        text += line;
        text += "\n";
    }
    return text;
}

}  // namespace host

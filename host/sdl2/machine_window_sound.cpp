/*
 * Puts a sound snapshot into words and draws them with a level meter. sound_panel_text builds the
 * strings from the snapshot alone; draw_sound_panel calls it and places the speaker lines, the
 * level and the meter in one column and the FM card's lines in another. Nothing is kept between
 * calls, so each drawing shows just the snapshot it is given.
 */
#include "host/sdl2/machine_window_sound.h"

#include <cmath>
#include <cstdio>

#include <SDL.h>

#include "host/sdl2/machine_window_layout.h"
#include "host/sdl2/sound_level.h"

namespace host {

namespace {

using L = MachineWindowLayout;
constexpr uint32_t kText = 0xFFD8D8D8, kDim = 0xFF909090, kLit = 0xFF50D050, kPeak = 0xFFFFC040;
constexpr uint32_t kUnlit = 0xFF383838;
constexpr int kMeterW = 300, kMeterH = 8;

// The missing count is tested first, so a divisor or frequency is printed only once a count is
// loaded; the frequency further needs a periodic mode, as a one-shot has no tone to name.
std::string speaker_timer(const pc::SpeakerView& s) {
    char text[96];
    if (!s.counting)
        std::snprintf(text, sizeof text, "timer 2 mode %u, no count loaded", unsigned(s.mode));
    else if (s.periodic())
        std::snprintf(text, sizeof text, "timer 2 mode %u, divisor %u: %.1f Hz", unsigned(s.mode),
                      unsigned(s.divisor), s.frequency_hz());
    else
        std::snprintf(text, sizeof text, "timer 2 mode %u, divisor %u: one-shot", unsigned(s.mode),
                      unsigned(s.divisor));
    return text;
}

std::string fm_state(const pc::FmView& fm) {
    const auto timer = [&](int i, uint8_t count) {
        char text[48];
        // The start bits run upwards from bit 0 while the mask bits run downwards from bit 6,
        // hence the opposite shifts. A control of 21h reads as timer 1 started and unmasked (bit 0
        // set, bit 6 clear), timer 2 stopped and masked (bit 1 clear, bit 5 set).
        const bool started = (fm.control & (1 << i)) != 0;
        const bool masked = (fm.control & (0x40 >> i)) != 0;
        std::snprintf(text, sizeof text, "timer %d %02Xh %s%s", i + 1, count,
                      started ? "started" : "stopped", masked ? " masked" : "");
        return std::string(text);
    };
    char text[48];
    std::snprintf(text, sizeof text, "FM card: status %02Xh", fm.status);
    return std::string(text) + ", " + timer(0, fm.timer1) + ", " + timer(1, fm.timer2);
}

std::string fm_channel(int i, const pc::FmChannelView& c) {
    char text[48];
    // The dash needs both a zero fnum and the key off: a released channel that still holds a fnum
    // keeps its frequency in view, marked off.
    if (c.fnum == 0 && !c.key_on)
        std::snprintf(text, sizeof text, "%d  -", i);
    else
        std::snprintf(text, sizeof text, "%d %7.1f Hz %s", i, c.frequency_hz(),
                      c.key_on ? "on " : "off");
    return text;
}

// The order of the tests matters: no sound made, then no samples, then samples that are all zero.
// Silence is answered before the decibels because the logarithm of zero has no finite value.
std::string level_text(const pc::SoundSnapshot& s) {
    if (!s.made) return "no sound made (--audio off, --unpaced or no device)";
    if (s.level.samples == 0) return "no samples since the frame before";
    if (s.level.peak == 0) return "silent (" + std::to_string(s.level.samples) + " samples)";
    char text[96];
    std::snprintf(text, sizeof text, "level %.1f dB, peak %.1f dB (%u samples)", s.level.rms_dbfs(),
                  s.level.peak_dbfs(), unsigned(s.level.samples));
    return text;
}

void fill(SDL_Surface* s, int x, int y, int w, int h, uint32_t argb) {
    SDL_Rect r{x, y, w, h};
    // The colour is mapped to the surface's own pixel format; the top byte of argb, its alpha, is
    // dropped.
    SDL_FillRect(s, &r,
                 SDL_MapRGB(s->format, uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb)));
}

}  // namespace

SoundPanelText sound_panel_text(const pc::SoundSnapshot& sound) {
    SoundPanelText t;
    const pc::SpeakerView& s = sound.speaker;
    t.speaker.push_back(std::string("speaker: ") + (s.on() ? "on" : "off"));
    t.speaker.push_back(speaker_timer(s));
    t.speaker.push_back(std::string("port 61h: gate ") + (s.gate ? "1" : "0") + ", data " +
                        (s.data ? "1" : "0"));
    t.fm.push_back(fm_state(sound.fm));
    for (int row = 0; row < 3; ++row) {
        std::string line;
        for (int column = 0; column < 3; ++column) {
            // Channels are numbered from 0 along the rows: row 1, column 2 is channel 5.
            const int i = row * 3 + column;
            std::string entry = fm_channel(i, sound.fm.channels[size_t(i)]);
            // Padding to 22 characters lines the columns up in a monospace font; the padding after
            // the last entry is then trimmed off.
            entry.resize(22, ' ');
            line += entry;
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        t.fm.push_back(line);
    }
    t.level = level_text(sound);
    return t;
}

void draw_sound_panel(SDL_Surface* surface, const pc::SoundSnapshot& sound, int line,
                      const PanelTextFn& text) {
    const SoundPanelText t = sound_panel_text(sound);
    const L::Rect r = L::sound();
    int y = r.y;
    for (size_t i = 0; i < t.speaker.size(); ++i, y += line)
        text(r.x, y, t.speaker[i], i == 0 && sound.speaker.on() ? kPeak : kText);
    text(r.x, y, t.level, kDim);
    y += line + 2;
    // The bar: the root mean square lit, the peak a tick.
    fill(surface, r.x, y, kMeterW, kMeterH, kUnlit);
    // Without samples the bar stays unlit, and the level line above it says why.
    if (sound.made && sound.level.samples != 0) {
        fill(surface, r.x, y, meter_pixels(sound.level.rms_dbfs(), kMeterW), kMeterH, kLit);
        const int peak = meter_pixels(sound.level.peak_dbfs(), kMeterW);
        // The tick ends where the peak's length ends: a peak of 150 pixels fills columns 148 and
        // 149 of the bar.
        if (peak > 0) fill(surface, r.x + peak - 2, y, 2, kMeterH, kPeak);
    }
    // Back to the panel's top, so the FM lines start level with the speaker's.
    y = r.y;
    const int fm_x = L::picture(0).x;
    for (size_t i = 0; i < t.fm.size(); ++i, y += line)
        text(fm_x, y, t.fm[i], i == 0 ? kText : kDim);
}

}  // namespace host

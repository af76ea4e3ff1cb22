// The inspector's level meter and sound panel, without a display: the
// arithmetic of the peak and root mean square, the bar's scale, and the text
// that names what the devices are set to.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "host/sdl2/machine_window_sound.h"
#include "host/sdl2/sound_level.h"

namespace {

// A new meter for each call keeps one case's samples out of the next. An empty vector is passed on
// as a count of zero.
pc::SoundLevel level_of(const std::vector<int16_t>& samples) {
    host::LevelMeter meter;
    meter.add(samples.data(), samples.size());
    return meter.take();
}

TEST(LevelMeter, PeakAndRootMeanSquare) {
    constexpr double kPi = 3.14159265358979323846;
    // 4800 samples at 48000 a second hold exactly 44 cycles of 440 Hz, so no part cycle skews the
    // mean. Sample 900 lies at 8.25 cycles, right on a crest, so the peak is exactly 16384.
    std::vector<int16_t> sine(4800);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = static_cast<int16_t>(std::lround(16384 * std::sin(2 * kPi * 440 * i / 48000.0)));
    const struct Case {
        const char* name;
        std::vector<int16_t> samples;
        // Wider than a sample, because the magnitude of -32768 is 32768, which int16_t cannot
        // hold.
        int32_t peak;
        double rms;
    } cases[] = {
        {"nothing", {}, 0, 0},
        {"silence", std::vector<int16_t>(684, 0), 0, 0},
        {"full-scale square", {32767, -32768, 32767, -32768}, 32768, 32767.5},
        {"the most negative sample alone", {-32768}, 32768, 32768},
        {"a step of 8000 held", std::vector<int16_t>(100, 8000), 8000, 8000},
        {"a sine of half scale: 1/sqrt(2) of its peak", sine, 16384, 16384 / std::sqrt(2.0)},
    };
    for (const Case& c : cases) {
        const pc::SoundLevel level = level_of(c.samples);
        EXPECT_EQ(level.samples, c.samples.size()) << c.name;
        EXPECT_EQ(level.peak, c.peak) << c.name;
        EXPECT_NEAR(level.rms, c.rms, c.rms * 1e-3 + 1e-9) << c.name;
    }
}

TEST(LevelMeter, MeasuresEachFrameOnItsOwnAndAddsBatchesUp) {
    host::LevelMeter meter;
    const std::vector<int16_t> loud(300, -20000), quiet(100, 100);
    meter.add(loud.data(), loud.size());
    meter.add(quiet.data(), quiet.size());
    const pc::SoundLevel both = meter.take();
    EXPECT_EQ(both.samples, 400u);
    EXPECT_EQ(both.peak, 20000);
    // Squares have to be summed across batches: sqrt(3e8 + 2500) is about 17320.6, while averaging
    // the two batches' own values by sample count would give 15025.
    EXPECT_NEAR(both.rms, std::sqrt((300.0 * 20000 * 20000 + 100.0 * 100 * 100) / 400), 1e-6);
    const pc::SoundLevel next = meter.take();  // the next frame starts from nothing
    EXPECT_EQ(next.samples, 0u);
    EXPECT_EQ(next.peak, 0);
    // An hour of full scale at once does not overflow the sum.
    const std::vector<int16_t> full(48000, -32768);
    // 172,800,000 samples of 2^30 each sum to about 1.86e17; a 32-bit sum would overflow by the
    // fourth sample.
    for (int i = 0; i < 3600; ++i) meter.add(full.data(), full.size());
    EXPECT_NEAR(meter.take().rms, 32768.0, 1e-6);
}

// The scale is linear in decibels, 5 pixels for each at a width of 300: -6 gives (60 - 6) * 5 =
// 270. Values outside the range stick to the ends. Minus infinity, the level of pure silence, and
// NaN must give 0 without reaching a conversion to int, which is undefined for both.
TEST(LevelMeter, TheBarRunsFromMinus60To0Db) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double dbfs;
        int pixels;
    } cases[] = {{-inf, 0},  {std::nan(""), 0}, {-90, 0}, {-60, 0},
                 {-30, 150}, {-6, 270},         {0, 300}, {3, 300}};
    for (const auto& c : cases) EXPECT_EQ(host::meter_pixels(c.dbfs, 300), c.pixels) << c.dbfs;
}

TEST(SoundPanel, NamesWhatTheDevicesAreSetTo) {
    pc::SoundSnapshot s;
    s.made = true;
    // The PC timer's 1193182 Hz divided by 2712 gives the 440.0 Hz expected below.
    s.speaker = {3, 2712, true, true, true};
    s.fm.channels[0] = {345, 4, true};
    // A channel that is off but has a pitch still shows it; channels left at zero show a dash.
    s.fm.channels[4] = {517, 4, false};
    s.fm.timer1 = 0xFF;
    // Two bits are set: one reads as timer 1 "started", the other as timer 2 "masked".
    s.fm.control = 0x21;
    s.fm.status = 0xC6;
    // Samples, peak, root mean square. Against 32768, 4000 is 20 * log10(4000 / 32768) = -18.3 dB
    // and 8000 is -12.2 dB.
    s.level = {684, 8000, 4000};
    const host::SoundPanelText t = host::sound_panel_text(s);
    ASSERT_EQ(t.speaker.size(), 3u);
    EXPECT_EQ(t.speaker[0], "speaker: on");
    EXPECT_EQ(t.speaker[1], "timer 2 mode 3, divisor 2712: 440.0 Hz");
    EXPECT_EQ(t.speaker[2], "port 61h: gate 1, data 1");
    ASSERT_EQ(t.fm.size(), 4u);
    EXPECT_EQ(t.fm[0], "FM card: status C6h, timer 1 FFh started, timer 2 00h stopped masked");
    // Three channels a line, each in 22 columns.
    EXPECT_EQ(t.fm[1], "0   261.7 Hz on       1  -                  2  -");
    EXPECT_EQ(t.fm[2], "3  -                  4   392.2 Hz off      5  -");
    EXPECT_EQ(t.level, "level -18.3 dB, peak -12.2 dB (684 samples)");

    // Gate and data stay on, so the last field alone turns the speaker line to "off". Mode 0 does
    // not repeat, so no frequency is given.
    s.speaker = {0, 500, true, true, false};
    s.level = {684, 0, 0};
    const host::SoundPanelText one_shot = host::sound_panel_text(s);
    EXPECT_EQ(one_shot.speaker[0], "speaker: off");
    EXPECT_EQ(one_shot.speaker[1], "timer 2 mode 0, divisor 500: one-shot");
    EXPECT_EQ(one_shot.level, "silent (684 samples)");
    s.made = false;
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the rest of the text free.
    EXPECT_EQ(host::sound_panel_text(s).level.rfind("no sound made", 0), 0u);
}

}  // namespace

// What the inspector is shown of the sound devices, read from a machine as a
// program set them, without changing what the program sees.
#include <gtest/gtest.h>

#include <cmath>

#include "host/headless/headless_host.h"
#include "pc/machine.h"
#include "pc/sound_snapshot.h"

namespace {

// The register number goes to 388h first, because the byte sent to 389h lands in whichever
// register was selected last.
void fm(pc::Machine& m, uint8_t reg, uint8_t value) {
    m.out(0x388, reg);
    m.out(0x389, value);
}

TEST(SoundSnapshot, TheSpeakerAsTimerChannel2AndPort61hSetIt) {
    struct Case {
        const char* name;
        uint8_t control;   // to 43h
        uint16_t divisor;  // to 42h, low then high
        uint8_t port61;    // low bits
        uint8_t mode;      // as shown
        double hz;         // 0: no tone
        bool on;
    };
    // The control byte B6h picks channel 2, low byte then high byte, mode 3. BEh differs only in
    // its mode bits, which hold 7 and are shown as 3. The mode 0 row expects on with 0 Hz, so on()
    // follows the two port bits and not whether there is a pitch.
    const Case cases[] = {
        {"440 Hz, let through", 0xB6, 2712, 3, 3, 1'193'182.0 / 2712, true},
        {"the tone, gate open, data off", 0xB6, 2712, 1, 3, 1'193'182.0 / 2712, false},
        {"the tone, gate shut", 0xB6, 2712, 2, 3, 1'193'182.0 / 2712, false},
        {"mode 7 is mode 3", 0xBE, 1000, 3, 3, 1193.182, true},
        {"mode 2, rate generator", 0xB4, 100, 3, 2, 11'931.82, true},
        {"mode 0, a one-shot", 0xB0, 500, 3, 0, 0, true},
        {"count 0 is 65536", 0xB6, 0, 3, 3, 1'193'182.0 / 65536, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh machine for each case keeps the timer and port 61h settings of one row out of
        // the next.
        host::HeadlessHost headless;
        pc::Machine m(headless, pc::MachineOptions{.paced = false});
        // The control byte has to come before the divisor: it sets the mode and makes the next two
        // writes to 42h the low and high bytes.
        m.out(0x43, c.control);
        m.out(0x42, static_cast<uint8_t>(c.divisor));
        m.out(0x42, static_cast<uint8_t>(c.divisor >> 8));
        m.out(0x61, c.port61);
        const pc::SpeakerView s = pc::take_sound_snapshot(m).speaker;
        EXPECT_EQ(s.mode, c.mode);
        EXPECT_NEAR(s.frequency_hz(), c.hz, 0.01);
        EXPECT_EQ(s.on(), c.on);
        EXPECT_EQ(s.gate, (c.port61 & 1) != 0);
        EXPECT_EQ(s.data, (c.port61 & 2) != 0);
    }
}

TEST(SoundSnapshot, TheFmCardsChannelsTimersAndStatus) {
    host::HeadlessHost headless;
    pc::Machine m(headless, pc::MachineOptions{.paced = false});
    // C4 on channel 0 keyed on, G4 on channel 8 keyed off; timer 1 started at FFh.
    fm(m, 0xA0, 345 & 0xFF);
    // 345 is 159h, so A0h took 59h and its ninth bit goes here: 20h (key on) + 10h (block 4) + 1 =
    // 31h.
    fm(m, 0xB0, 0x20 | 4 << 2 | 345 >> 8);
    fm(m, 0xA8, 517 & 0xFF);
    fm(m, 0xB8, 4 << 2 | 517 >> 8);
    fm(m, 2, 0xFF);
    fm(m, 3, 0x10);
    // Bit 0 starts timer 1; bit 5 masks timer 2, so only timer 1 can raise a flag.
    fm(m, 4, 0x21);
    m.delay(1);  // past timer 1's 80 us

    const uint8_t before = m.in(0x388);
    const pc::FmView f = pc::take_sound_snapshot(m).fm;
    EXPECT_EQ(m.in(0x388), before) << "the snapshot changed what the program reads";
    EXPECT_EQ(f.status, before);
    // The top three bits are the interrupt flag, timer 1 and timer 2: C0h means timer 1 ran out
    // and timer 2 did not.
    EXPECT_EQ(f.status & 0xE0, 0xC0);
    EXPECT_EQ(f.timer1, 0xFF);
    EXPECT_EQ(f.timer2, 0x10);
    EXPECT_EQ(f.control, 0x21);

    EXPECT_EQ(f.channels[0].fnum, 345);
    EXPECT_EQ(f.channels[0].block, 4);
    EXPECT_TRUE(f.channels[0].key_on);
    // 345 * 49716 / 2^(20 - 4) = 261.7 Hz.
    EXPECT_NEAR(f.channels[0].frequency_hz(), 261.7, 0.05);
    EXPECT_EQ(f.channels[8].fnum, 517);
    EXPECT_FALSE(f.channels[8].key_on);
    EXPECT_NEAR(f.channels[8].frequency_hz(), 392.2, 0.05);
    for (int i = 1; i < 8; ++i) {
        EXPECT_EQ(f.channels[size_t(i)].fnum, 0) << i;
        EXPECT_FALSE(f.channels[size_t(i)].key_on) << i;
    }
}

TEST(SoundSnapshot, LevelsAgainstFullScale) {
    pc::SoundLevel level;
    // A level starts at zero, whose logarithm is minus infinity.
    EXPECT_TRUE(std::isinf(level.rms_dbfs()) && level.rms_dbfs() < 0);
    level.rms = 32768;
    level.peak = 32768;
    EXPECT_DOUBLE_EQ(level.rms_dbfs(), 0.0);
    EXPECT_DOUBLE_EQ(level.peak_dbfs(), 0.0);
    // A tenth of full scale: 20 * log10(0.1) = -20 dB.
    level.rms = 3276.8;
    EXPECT_NEAR(level.rms_dbfs(), -20.0, 1e-9);
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "pc/fm_card.h"
#include "tests/pc/sound_support.h"

namespace {

using pc::FmCard;
using sound_test::SoundMachine;

constexpr uint64_t kUs = 1'000;

void write(FmCard& card, uint8_t reg, uint8_t value, uint64_t ns) {
    card.write_index(reg);
    card.write_data(value, ns);
}

// The timers: what the status shows at moments around each overflow.
TEST(FmCardTimers, FlagsFollowCountStartMaskAndReset) {
    struct Look {
        uint64_t at_us;
        uint8_t status;  // bits 7-5
    };
    struct Case {
        const char* name;
        uint8_t reg, count, control;  // the count's register, its count, register 4
        std::vector<Look> looks;
    };
    const Case cases[] = {
        {"timer 1 at FFh: 80 us", 2, 0xFF, 0x21, {{0, 0x00}, {79, 0x00}, {80, 0xC0}, {5000, 0xC0}}},
        {"timer 1 at 00h: 256 x 80 us", 2, 0x00, 0x21, {{20'479, 0x00}, {20'480, 0xC0}}},
        {"timer 2 at FEh: 2 x 320 us", 3, 0xFE, 0x42, {{639, 0x00}, {640, 0xA0}}},
        {"timer 1 masked", 2, 0xFF, 0x61, {{80, 0x00}, {10'000, 0x00}}},
        {"timer 2 masked", 3, 0xFF, 0x22, {{320, 0x00}, {10'000, 0x00}}},
        {"started, then stopped", 2, 0xF0, 0x21, {{1279, 0x00}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FmCard card;
        const uint64_t t0 = 12'345'678;
        write(card, c.reg, c.count, t0);
        write(card, 4, c.control, t0);
        for (const auto& look : c.looks)
            EXPECT_EQ(card.read_status(t0 + look.at_us * kUs) & 0xE0, look.status) << look.at_us;
    }
    // A stopped timer never overflows; a flag stays until register 4's bit 7.
    FmCard card;
    write(card, 2, 0xF0, 0);
    write(card, 4, 0x01, 0);
    write(card, 4, 0x00, 1279 * kUs);
    EXPECT_EQ(card.read_status(1'000'000 * kUs) & 0xE0, 0x00);
    write(card, 4, 0x01, 2'000'000 * kUs);
    EXPECT_EQ(card.read_status(2'000'000 * kUs + 1280 * kUs) & 0xE0, 0xC0);
    EXPECT_EQ(card.read_status(3'000'000 * kUs) & 0xE0, 0xC0);
    write(card, 4, 0x80, 3'000'000 * kUs);
    EXPECT_EQ(card.read_status(3'000'000 * kUs) & 0xE0, 0x00);
    // Running on, it overflows again a period after its last overflow.
    const uint64_t next = 2'000'000 * kUs + (1'000'000 / 1280 + 1) * 1280 * kUs;
    EXPECT_EQ(card.read_status(next - 1) & 0xE0, 0x00);
    EXPECT_EQ(card.read_status(next) & 0xE0, 0xC0);
}

// The check programs made for the card, through the ports, waiting on the
// status port's reads as they did (the first read is 00h, the second C0h).
TEST(FmCardTimers, DetectedAsProgramsDetectIt) {
    SoundMachine pc;
    auto reg = [&](uint8_t index, uint8_t value) {
        pc.m().out(0x388, index);
        for (int i = 0; i < 6; ++i) pc.m().in(0x388);
        pc.m().out(0x389, value);
        for (int i = 0; i < 35; ++i) pc.m().in(0x388);
    };
    reg(4, 0x60);
    reg(4, 0x80);
    const uint8_t before = pc.m().in(0x388);
    reg(2, 0xFF);
    reg(4, 0x21);
    for (int i = 0; i < 100; ++i) pc.m().in(0x388);  // about 100 µs
    const uint8_t after = pc.m().in(0x388);
    reg(4, 0x60);
    reg(4, 0x80);
    EXPECT_EQ(before & 0xE0, 0x00);
    EXPECT_EQ(after & 0xE0, 0xC0);
    EXPECT_EQ(pc.m().in(0x388) & 0xE0, 0x00);
    EXPECT_EQ(after & 0x06, 0x06) << "the two-operator chip";
}

#if WAVE_HAVE_ADPLUG
// One voice of a sine, additive, its modulator silent: the card plays the
// F-number's frequency, F × 49 716 / 2^(20 - block). A chord of three voices
// is louder than one and as steady.
TEST(FmCardSound, VoicesPlayTheirFrequency) {
    struct Voice {
        uint16_t fnum;
        uint8_t block;
    };
    const Voice a4{580, 4};  // 440.0 Hz: 580 × 49 716 / 65 536
    SoundMachine pc;
    auto reg = [&](uint8_t index, uint8_t value) {
        pc.m().out(0x388, index);
        pc.m().out(0x389, value);
    };
    auto key_on = [&](int channel, Voice v) {
        const uint8_t mod = static_cast<uint8_t>(channel % 3 + channel / 3 * 8);
        reg(static_cast<uint8_t>(0x20 + mod), 0x21);  // sustained, multiple 1
        reg(static_cast<uint8_t>(0x23 + mod), 0x21);
        reg(static_cast<uint8_t>(0x40 + mod), 0x3F);  // modulator silent
        reg(static_cast<uint8_t>(0x43 + mod), 0x00);  // carrier loud
        reg(static_cast<uint8_t>(0x60 + mod), 0xF0);  // fast attack
        reg(static_cast<uint8_t>(0x63 + mod), 0xF0);
        reg(static_cast<uint8_t>(0x80 + mod), 0x0F);
        reg(static_cast<uint8_t>(0x83 + mod), 0x0F);
        reg(static_cast<uint8_t>(0xC0 + channel), 0x01);  // additive
        reg(static_cast<uint8_t>(0xA0 + channel), static_cast<uint8_t>(v.fnum));
        reg(static_cast<uint8_t>(0xB0 + channel),
            static_cast<uint8_t>(0x20 | v.block << 2 | (v.fnum >> 8 & 3)));
    };
    key_on(0, a4);
    pc.wait_ns(2'000'000'000);
    const auto& s = pc.samples();
    EXPECT_NEAR(sound_test::crossing_hz(s, pc::kSampleHz / 2, s.size()), 580 * 49'716.0 / 65'536,
                0.5);
    const size_t one_end = s.size();
    const int16_t one = *std::max_element(s.begin() + pc::kSampleHz / 2, s.end());
    EXPECT_GT(one, 1000);
    key_on(1, Voice{731, 4});  // about a third up
    key_on(2, Voice{869, 4});  // and a fifth
    pc.wait_ns(1'000'000'000);
    const auto& chord = pc.samples();
    const int16_t loudest = *std::max_element(
        chord.begin() + static_cast<long>(one_end) + pc::kSampleHz / 4, chord.end());
    EXPECT_GT(loudest, one + one / 2);
}
#endif

}  // namespace

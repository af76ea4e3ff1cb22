/*
 * Sets mode 13h and checks all 256 palette entries against values computed here by index range.
 * Both the machine's DAC and the table from power_on_palette must match, so a bad table and a bad
 * load show up separately.
 */
#include <gtest/gtest.h>

#include "pc/dos.h"
#include "pc/video_bios.h"
#include "tests/support/headless_machine.h"

namespace {

class PowerOnPalette : public testing_support::HeadlessMachine {};

struct Rgb {
    uint8_t r, g, b;
};

// The sixteen text colours, as the colour adapter's chart gives them (6-bit).
constexpr Rgb kTextColours[16] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};
constexpr uint8_t kGreys[16] = {0, 4, 8, 12, 16, 21, 25, 29, 33, 37, 42, 46, 50, 54, 58, 63};
constexpr uint8_t kCubeLevels[6] = {0, 12, 25, 37, 50, 63};

Rgb expected_entry(int i) {
    if (i < 16) return kTextColours[i];
    if (i < 32) return {kGreys[i - 16], kGreys[i - 16], kGreys[i - 16]};
    // Six levels per channel give 216 colours, so c runs from 0 to 215 and c / 36 stays in bounds
    // without a modulo.
    if (i < 248) {
        const int c = i - 32;  // red the slowest, blue the fastest
        // Entry 100 has c = 68: levels 1, 5 and 2, hence {12, 63, 25}.
        return {kCubeLevels[c / 36], kCubeLevels[c / 6 % 6], kCubeLevels[c % 6]};
    }
    return {0, 0, 0};
}

TEST_F(PowerOnPalette, ModeSetLoadsTextColoursGreysAndTheColourCube) {
    dos::REGS r;
    r.ax = 0x13;
    // Must come before the loop, which reads what this call left in the DAC.
    dos::int86(0x10, r);
    const auto table = pc::power_on_palette();
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(testing::Message() << "entry " << i);
        const Rgb want = expected_entry(i);
        const pc::DacColor got = machine->dac().entry(static_cast<uint8_t>(i));
        EXPECT_EQ(got.r, want.r);
        EXPECT_EQ(got.g, want.g);
        EXPECT_EQ(got.b, want.b);
        EXPECT_EQ(table[i].r, want.r);
        EXPECT_EQ(table[i].g, want.g);
        EXPECT_EQ(table[i].b, want.b);
    }
}

}  // namespace

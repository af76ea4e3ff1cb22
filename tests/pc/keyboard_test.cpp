#include <gtest/gtest.h>

#include "pc/dos.h"
#include "pc/input_status.h"
#include "tests/support/headless_machine.h"

namespace {

using pc::RetraceTiming;

class Keyboard : public testing_support::HeadlessMachine {};

TEST_F(Keyboard, Port60ShowsTheLatestCodeAndConsumesNothing) {
    host.key_down(0x01, 27);  // Esc pressed
    EXPECT_EQ(dos::inp(0x60), 0x01);
    EXPECT_EQ(dos::inp(0x60), 0x01);  // still held: reading takes nothing
    EXPECT_TRUE(dos::kbhit());        // and the console still has the keystroke
    EXPECT_EQ(dos::getch(), 27);
    host.key_up(0x01);
    EXPECT_EQ(dos::inp(0x60), 0x81);
}

TEST_F(Keyboard, PressAndReleaseBetweenTwoReadsIsMissed) {
    const uint64_t soon = RetraceTiming::kFrameNs / 2;
    host.key_down(0x01, -1, soon);
    host.key_up(0x01, soon);
    EXPECT_EQ(dos::inp(0x60), 0x81);
}

TEST_F(Keyboard, Port60IsSampledOncePerRefresh) {
    auto& clock = host.virtual_clock();
    (void)dos::inp(0x60);
    EXPECT_EQ(clock.now_ns(), RetraceTiming::kFrameNs);
    (void)dos::inp(0x60);
    EXPECT_EQ(clock.now_ns(), 2 * RetraceTiming::kFrameNs);
}

TEST_F(Keyboard, KeysAreReadInTheOrderTyped) {
    for (uint8_t c : {'+', '-', 'a', '+'}) host.type(c);
    std::string typed;
    while (dos::kbhit()) typed += static_cast<char>(dos::getch());
    EXPECT_EQ(typed, "+-a+");
}

TEST_F(Keyboard, ShiftedCharactersArriveWithTheirUnshiftedKey) {
    host.type('+');  // Shift + '=' on a US layout
    machine->pump();
    EXPECT_EQ(machine->keyboard().read_p60(), 0xAA);  // Left Shift released last
    EXPECT_EQ(dos::getch(), '+');
}

TEST_F(Keyboard, KeysWithoutAsciiReadAsZeroThenScanCode) {
    host.key_down(0x48, 0);  // cursor up
    EXPECT_EQ(dos::getch(), 0);
    EXPECT_EQ(dos::getch(), 0x48);
}

TEST_F(Keyboard, KeyStormFillsTheBufferAndDropsTheRest) {
    for (int i = 0; i < 100; ++i) host.type('x');
    int read = 0;
    while (dos::kbhit()) {
        dos::getch();
        ++read;
    }
    EXPECT_EQ(read, 15);
}

TEST_F(Keyboard, KeyWaitEndsAtOnceWhenInputHasEnded) {
    EXPECT_EQ(dos::getch(), -1);
}

TEST_F(Keyboard, KeyWaitSleepsUntilAScriptedKey) {
    host.type('k', 5'000'000'000);
    EXPECT_EQ(dos::getch(), 'k');
    EXPECT_GE(host.virtual_clock().now_ns(), 5'000'000'000u);
}

TEST_F(Keyboard, ClosingTheWindowIsAnEscPress) {
    host.close_window();
    EXPECT_EQ(dos::inp(0x60), 0x01);
    EXPECT_EQ(dos::getch(), 27);
}

TEST(ScanCodes, UsLayoutCharacters) {
    const struct {
        uint8_t ascii, scan;
        bool shifted;
    } cases[] = {{'1', 0x02, false}, {'=', 0x0D, false}, {'+', 0x0D, true}, {'-', 0x0C, false},
                 {'a', 0x1E, false}, {'Q', 0x10, true},  {27, 0x01, false},  {13, 0x1C, false},
                 {' ', 0x39, false}, {'?', 0x35, true},  {0x80, 0, false}};
    for (const auto& c : cases) {
        bool shifted = !c.shifted;
        EXPECT_EQ(pc::scancode_for_ascii(c.ascii, &shifted), c.scan) << int(c.ascii);
        EXPECT_EQ(shifted, c.shifted) << int(c.ascii);
    }
}

}  // namespace

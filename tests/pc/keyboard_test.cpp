#include <gtest/gtest.h>

#include <string>
#include <vector>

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

TEST_F(Keyboard, APressReleasedBeforeTheNextReadIsMissed) {
    // Held for 20 ms, longer than a keyboard sample: the port shows the release.
    host.key_down(0x1E, -1, 1'000'000);
    host.key_up(0x1E, 21'000'000);
    host.virtual_clock().wait_until(5'000'000);
    machine->pump();
    host.virtual_clock().wait_until(25'000'000);
    machine->pump();
    EXPECT_EQ(machine->keyboard().read_p60(), 0x9E);
}

// Taps that reach the controller as one burst: each press is read once,
// then what followed it.
TEST_F(Keyboard, ATapIsSeenOnceThenItsRelease) {
    const struct {
        const char* name;
        std::vector<uint8_t> burst;
        std::vector<uint8_t> reads;
    } cases[] = {
        {"a tap", {0x1E, 0x9E}, {0x1E, 0x9E, 0x9E}},
        {"an extended key", {0xE0, 0x48, 0xE0, 0xC8}, {0x48, 0xC8}},
        {"a key then Esc", {0x1E, 0x9E, 0x01, 0x81}, {0x01, 0x81}},
        {"another key's release replaces the held one", {0x2A, 0x1E, 0x9E, 0xAA}, {0xAA, 0xAA}},
        {"a release with no press before it", {0x9E}, {0x9E}},
    };
    for (const auto& c : cases) {
        pc::KeyboardController controller;
        for (const uint8_t code : c.burst) controller.deliver(code, 1000);
        for (const uint8_t want : c.reads) EXPECT_EQ(controller.read_p60(), want) << c.name;
    }
}

TEST_F(Keyboard, ATapDuringADelayIsSeenByTheNextRead) {
    // A program that polls the port between pauses of 30 ms, longer than a sample.
    host.type('a', 40'000'000);
    std::vector<uint8_t> seen;
    for (int i = 0; i < 4; ++i) {
        dos::delay(30);
        seen.push_back(machine->keyboard().read_p60());
    }
    EXPECT_EQ(seen, (std::vector<uint8_t>{0x00, 0x1E, 0x9E, 0x9E}));
}

TEST_F(Keyboard, AKeyStormLeavesNoBacklogBehindTheLastKey) {
    for (int i = 0; i < 2000; ++i) host.type(static_cast<uint8_t>("+-ax"[i % 4]));
    host.press_esc();
    EXPECT_EQ(dos::inp(0x60), 0x01);
    EXPECT_EQ(host.virtual_clock().now_ns(), RetraceTiming::kFrameNs);  // one sample, not 8000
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

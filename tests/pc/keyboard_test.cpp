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

// What is held depends on when each byte came and whether the port was read
// between: only a release within a sample of its press, the press unread.
TEST(KeyboardController, ArrivalTimesAndReadsDecideWhatIsHeld) {
    struct Step {
        bool read;
        uint8_t code;        // delivered, or expected from the read
        uint64_t at_ms = 0;  // when delivered
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"a release after its press was read shows at once",
         {{false, 0x1E, 0}, {true, 0x1E}, {false, 0x9E, 5}, {true, 0x9E}}},
        {"a release a sample after its press replaces it",
         {{false, 0x1E, 0}, {false, 0x9E, 15}, {true, 0x9E}}},
        {"a repeated press starts the sample again",
         {{false, 0x1E, 0}, {false, 0x1E, 10}, {false, 0x9E, 20}, {true, 0x1E}, {true, 0x9E}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pc::KeyboardController controller;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            if (s.read) {
                EXPECT_EQ(controller.read_p60(), s.code) << "step " << i;
            } else {
                controller.deliver(s.code, s.at_ms * 1'000'000);
            }
        }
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

// Frame loops: each draws, then looks at the port once or several times (one
// `if` per key), or asks the console first as the wave demo does. Every one is
// sampled once a refresh and runs 70.086 loops a second.
TEST(KeyboardPacing, AFrameLoopRunsOncePerRefreshHoweverOftenItReadsThePort) {
    using dos::video_frame;
    constexpr auto whole = [](uint8_t n) { dos::far_fill(video_frame(), n, 64000); };
    constexpr auto still = [](uint8_t) { dos::far_fill(video_frame(), 7, 64000); };
    constexpr auto first_pixel = [](uint8_t n) { video_frame()[0] = n; };
    constexpr auto last_pixel = [](uint8_t n) { video_frame()[63999] = n; };
    const struct {
        const char* name;
        int reads;
        void (*first)();  // what the loop does before drawing, if anything
        void (*draw)(uint8_t loop);
    } cases[] = {
        {"one read", 1, nullptr, whole},
        {"two reads", 2, nullptr, whole},
        {"three reads", 3, nullptr, whole},
        {"nine reads: eight repeats", 9, nullptr, whole},
        {"only the first pixel changes, two reads", 2, nullptr, first_pixel},
        {"only the last pixel changes, two reads", 2, nullptr, last_pixel},
        {"console, then one read", 1, [] { (void)dos::kbhit(); }, whole},
        {"console, a frame that stands still, one read", 1, [] { (void)dos::kbhit(); }, still},
        {"console, a frame that stands still, two reads", 2, [] { (void)dos::kbhit(); }, still},
        {"a port written, a frame that stands still", 1, [] { dos::outp(0x3C8, 0); }, still},
        {"a port read, a frame that stands still", 1, [] { (void)dos::inp(0x3C8); }, still},
        {"an interrupt, a frame that stands still", 1,
         [] {
             dos::REGS r;
             r.ax = 0x0100;
             dos::int86(0x16, r);
         },
         still},
        {"a line printed, a frame that stands still", 1, [] { dos::printf("."); }, still},
        {"a pause, a frame that stands still", 1, [] { dos::delay(0); }, still},
    };
    constexpr uint64_t kLoops = 141;  // two machine seconds
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host::HeadlessHost host;
        pc::Machine machine(host, pc::MachineOptions{.deadline_ns = 10'000'000'000});
        dos::REGS r;
        r.ax = 0x13;
        dos::int86(0x10, r);
        const uint64_t start = host.virtual_clock().now_ns();
        const uint64_t presented = host.frames_presented();
        for (uint64_t loop = 0; loop < kLoops; ++loop) {
            if (c.first) c.first();
            c.draw(static_cast<uint8_t>(loop));
            (void)dos::inp(0x60);
            const uint64_t sampled = host.virtual_clock().now_ns();
            for (int i = 1; i < c.reads; ++i) {
                (void)dos::inp(0x60);
                ASSERT_EQ(host.virtual_clock().now_ns(), sampled)
                    << "read " << i << " answers at once";
            }
        }
        EXPECT_EQ(host.virtual_clock().now_ns() - start, kLoops * RetraceTiming::kFrameNs);
        EXPECT_EQ(host.frames_presented() - presented, kLoops);  // each frame shown once
    }
}

// A program that reads the port and does nothing else, in text mode or over a
// still picture: it sleeps in steps, sees a key in the refresh it comes or the
// next, and makes about a read a millisecond (on the real clock: asleep).
TEST(KeyboardPacing, ASpinOnThePortSleepsAndSeesAKeyWithinARefresh) {
    constexpr uint64_t F = RetraceTiming::kFrameNs;
    for (const bool graphics : {false, true}) {
        for (const uint64_t k : {3u, 10u}) {
            for (const uint64_t into : {uint64_t{0}, F / 2, F - 1}) {
                SCOPED_TRACE(testing::Message() << "graphics " << graphics << ", refresh " << k
                                                << ", " << into << " ns into it");
                host::HeadlessHost host;
                pc::Machine machine(host, pc::MachineOptions{.deadline_ns = 10'000'000'000});
                if (graphics) {
                    dos::REGS r;
                    r.ax = 0x13;
                    dos::int86(0x10, r);
                }
                const uint64_t pressed_at = k * F + into;
                host.key_down(0x1E, 'a', pressed_at);
                uint64_t reads = 0;
                while (dos::inp(0x60) != 0x1E) ++reads;
                const uint64_t seen_in = host.virtual_clock().now_ns() / F;
                EXPECT_GE(seen_in, k);
                EXPECT_LE(seen_in, k + 1);
                EXPECT_LE(host.virtual_clock().now_ns() - pressed_at, 1'000'000u);
                EXPECT_LE(reads, pressed_at / 1'000'000 + 20);
                if (graphics) {
                    EXPECT_EQ(host.frames_presented(), seen_in);  // shown once each refresh
                }
            }
        }
    }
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

TEST_F(Keyboard, AModeChangeEmptiesTheBufferAHalfReadKeyToo) {
    host.key_down(0x48, 0);  // cursor up: 0, then its scan code
    host.type('a');
    EXPECT_EQ(dos::getch(), 0);
    dos::REGS r;
    r.ax = 0x13;
    dos::int86(0x10, r);
    EXPECT_FALSE(dos::kbhit());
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
                 {'a', 0x1E, false}, {'Q', 0x10, true},  {27, 0x01, false}, {13, 0x1C, false},
                 {' ', 0x39, false}, {'?', 0x35, true},  {0x80, 0, false}};
    for (const auto& c : cases) {
        bool shifted = !c.shifted;
        EXPECT_EQ(pc::scancode_for_ascii(c.ascii, &shifted), c.scan) << int(c.ascii);
        EXPECT_EQ(shifted, c.shifted) << int(c.ascii);
    }
}

// Every byte against the US keyboard's chart, written key by key in set-1
// order: the key that types it and whether Shift is held.
TEST(ScanCodes, EveryByteMatchesTheKeyboardChart) {
    struct Key {
        uint8_t scan;
        char plain, shifted;
    };
    static constexpr Key kChart[] = {
        {0x02, '1', '!'}, {0x03, '2', '@'},  {0x04, '3', '#'}, {0x05, '4', '$'}, {0x06, '5', '%'},
        {0x07, '6', '^'}, {0x08, '7', '&'},  {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'},
        {0x0C, '-', '_'}, {0x0D, '=', '+'},  {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'},
        {0x13, 'r', 'R'}, {0x14, 't', 'T'},  {0x15, 'y', 'Y'}, {0x16, 'u', 'U'}, {0x17, 'i', 'I'},
        {0x18, 'o', 'O'}, {0x19, 'p', 'P'},  {0x1A, '[', '{'}, {0x1B, ']', '}'}, {0x1E, 'a', 'A'},
        {0x1F, 's', 'S'}, {0x20, 'd', 'D'},  {0x21, 'f', 'F'}, {0x22, 'g', 'G'}, {0x23, 'h', 'H'},
        {0x24, 'j', 'J'}, {0x25, 'k', 'K'},  {0x26, 'l', 'L'}, {0x27, ';', ':'}, {0x28, '\'', '"'},
        {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
        {0x2F, 'v', 'V'}, {0x30, 'b', 'B'},  {0x31, 'n', 'N'}, {0x32, 'm', 'M'}, {0x33, ',', '<'},
        {0x34, '.', '>'}, {0x35, '/', '?'},  {0x39, ' ', ' '},
    };
    struct Expected {
        uint8_t scan = 0;
        bool shifted = false;
    };
    Expected want[256];
    for (const Key& k : kChart) {
        want[static_cast<uint8_t>(k.shifted)] = {k.scan, k.shifted != k.plain};
        want[static_cast<uint8_t>(k.plain)] = {k.scan, false};
    }
    // Control codes: Ctrl with the letter's key, except those the PC gives keys of their own.
    for (int letter = 'a'; letter <= 'z'; ++letter) want[letter - 'a' + 1] = want[letter];
    want[8] = {0x0E, false};   // Backspace
    want[9] = {0x0F, false};   // Tab
    want[10] = {0x1C, false};  // Ctrl+Enter
    want[13] = {0x1C, false};  // Enter
    want[27] = {0x01, false};  // Esc
    for (int b = 0; b < 256; ++b) {
        bool shifted = true;
        EXPECT_EQ(pc::scancode_for_ascii(static_cast<uint8_t>(b), &shifted), want[b].scan)
            << "byte " << b;
        EXPECT_EQ(shifted, want[b].shifted) << "byte " << b;
    }
}

}  // namespace

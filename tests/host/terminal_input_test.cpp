/*
 * Runs TerminalInput on real pseudo-terminals and pipes: a test writes bytes at one end, and
 * pump() turns them into events that a RecordingSink keeps as strings. "s1E" is a scan code byte
 * in hex, and "k61/1E" a keystroke with its character and scan code. On a terminal, wait() comes
 * before pump(), since written bytes need not have arrived yet. Each descriptor pair is declared
 * before the input that reads it, so it is closed only after the input is destroyed.
 */
#include "host/terminal/terminal_input.h"

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording_sink.h"

namespace host {
namespace {

using Events = std::vector<std::string>;

struct Pty {
    int master = -1, slave = -1;
    Pty() { EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0); }
    ~Pty() {
        close(master);
        close(slave);
    }
    termios settings() const {
        termios t{};
        // ASSERT needs a function returning void, so a failure here is recorded and the zeroed
        // settings are returned.
        EXPECT_EQ(tcgetattr(slave, &t), 0);
        return t;
    }
};

struct Pipe {
    int read_end = -1, write_end = -1;
    Pipe() {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        read_end = fds[0];
        write_end = fds[1];
    }
    ~Pipe() {
        close(read_end);
        // close_write() leaves -1 behind, so the descriptor is not closed twice; its number could
        // by then belong to another open file.
        if (write_end >= 0) close(write_end);
    }
    void write_text(const std::string& s) const {
        ASSERT_EQ(write(write_end, s.data(), s.size()), ssize_t(s.size()));
    }
    // With the only write end closed, the reader first gets the bytes still in the pipe and then
    // end of input.
    void close_write() {
        close(write_end);
        write_end = -1;
    }
};

TEST(TerminalInput, OnATerminalClearsOnlyCanonicalModeAndEchoAndRestoresEverything) {
    Pty pty;
    const termios before = pty.settings();
    // If canonical mode were already off, seeing it off later would prove nothing.
    ASSERT_TRUE(before.c_lflag & ICANON);
    {
        // The inner scope destroys the input while the terminal is still open, so the restored
        // settings can be read back.
        TerminalInput input(pty.slave);
        EXPECT_TRUE(input.is_terminal());
        const termios raw = pty.settings();
        EXPECT_FALSE(raw.c_lflag & ICANON);
        EXPECT_FALSE(raw.c_lflag & ECHO);
        EXPECT_TRUE(raw.c_lflag & ISIG) << "Ctrl+C must still interrupt";
        // Putting the two cleared bits back must give the old flags exactly, which shows that no
        // other local flag changed.
        EXPECT_EQ(raw.c_lflag | ICANON | ECHO, before.c_lflag);
        EXPECT_EQ(raw.c_iflag, before.c_iflag);
        EXPECT_EQ(raw.c_oflag, before.c_oflag);
        // With both at 0, a read returns at once even when nothing was typed, so polling does not
        // block.
        EXPECT_EQ(raw.c_cc[VMIN], 0);
        EXPECT_EQ(raw.c_cc[VTIME], 0);
    }
    const termios after = pty.settings();
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
    EXPECT_EQ(after.c_cc[VTIME], before.c_cc[VTIME]);
}

TEST(TerminalInput, DeliversTypedKeysInOrderWithTheirKeysOnPort60) {
    Pty pty;
    TerminalInput input(pty.slave);
    const std::string typed = "aB\x1b+";
    ASSERT_EQ(write(pty.master, typed.data(), typed.size()), ssize_t(typed.size()));
    // A break code is the make code with 80h added: 1E becomes 9E.
    const Events expected = {
        "s1E", "k61/1E", "s9E",                   // a
        "s2A", "s30",    "k42/30", "sB0", "sAA",  // B: Left Shift around b
        "s01", "k1B/01", "s81",                   // Esc
        "s2A", "s0D",    "k2B/0D", "s8D", "sAA",  // + is Shift and =
    };
    test::RecordingSink sink;
    // One pump may deliver only some of the bytes, so it repeats until enough events are in; ten
    // tries keep a failure from looping forever.
    for (int tries = 0; tries < 10 && sink.events.size() < expected.size(); ++tries) {
        input.wait(200'000'000);
        input.pump(sink);
    }
    EXPECT_EQ(sink.events, expected);
    EXPECT_FALSE(input.ended());
}

TEST(TerminalInput, WhatWasTypedForTheWindowIsDiscarded) {
    Pty pty;
    TerminalInput input(pty.slave);
    const std::string typed = "ls -la\n";
    ASSERT_EQ(write(pty.master, typed.data(), typed.size()), ssize_t(typed.size()));
    input.wait(200'000'000);  // it has arrived
    // Discarding before the bytes arrive would miss them, and the later pump would deliver them as
    // keys.
    input.discard_pending();
    test::RecordingSink sink;
    input.pump(sink);
    EXPECT_TRUE(sink.events.empty());
    ASSERT_EQ(write(pty.master, "q", 1), 1);  // what comes later is read as ever
    input.wait(200'000'000);
    input.pump(sink);
    EXPECT_EQ(sink.events, (Events{"s10", "k71/10", "s90"}));
}

TEST(TerminalInput, FromAPipeTakesOneBytePerPumpAndEndsAtEndOfInput) {
    Pipe pipe;
    TerminalInput input(pipe.read_end);
    EXPECT_FALSE(input.is_terminal());
    test::RecordingSink sink;
    // The write end is still open, so an empty pipe must neither block the pump nor count as
    // ended.
    input.pump(sink);
    EXPECT_TRUE(sink.events.empty()) << "nothing written yet";
    EXPECT_FALSE(input.ended());

    pipe.write_text("xy");
    pipe.close_write();
    std::vector<size_t> keystrokes_after_each_pump;
    for (int i = 0; i < 3; ++i) {
        input.pump(sink);
        size_t keystrokes = 0;
        for (const std::string& e : sink.events) keystrokes += e[0] == 'k';
        keystrokes_after_each_pump.push_back(keystrokes);
    }
    // One keystroke for each of the first two pumps; the third finds only the end of input.
    EXPECT_EQ(keystrokes_after_each_pump, (std::vector<size_t>{1, 2, 2}));
    EXPECT_TRUE(input.ended());
    const Events expected = {"s2D", "k78/2D", "sAD", "s15", "k79/15", "s95"};
    EXPECT_EQ(sink.events, expected);
}

TEST(TerminalInput, BytesNoKeyTypesArriveAsKeystrokesOnly) {
    Pipe pipe;
    TerminalInput input(pipe.read_end);
    pipe.write_text("\xE9");
    test::RecordingSink sink;
    input.pump(sink);
    // With no key for E9h, the scan code is 00 and no make or break is sent.
    EXPECT_EQ(sink.events, (Events{"kE9/00"}));
}

}  // namespace
}  // namespace host

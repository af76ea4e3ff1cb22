/*
 * Drives the emulated palette registers through their I/O ports, as a DOS program would, and
 * checks what comes back. Port 3C8h sets the entry to write and 3C7h the entry to read, after
 * which 3C9h carries red, green and blue in turn. The port calls name no machine; they reach the
 * one the fixture holds, so a test replaces that machine to start afresh. The remaining tests
 * cover a mode set, ports nobody answers and the trace of accesses, where the order of calls is
 * itself part of the result.
 */
#include <gtest/gtest.h>

#include <vector>

#include "pc/dos.h"
#include "tests/support/headless_machine.h"

namespace {

class DacPorts : public testing_support::HeadlessMachine {};

// One step of a port sequence: write (port, value) or read (port) expecting value.
struct Step {
    bool write;
    uint16_t port;
    uint8_t value;
};

// Each case is a script of port accesses. In the second, six writes from entry 7 fill entries 7
// and 8, so the index reads back as 9; in the third, the fourth write after index 255 lands in
// entry 0. Values keep their low 6 bits: FFh reads back as 63 and 64 as 0.
TEST_F(DacPorts, SequencesStepRedGreenBlueThenTheIndex) {
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"write then read back one entry",
         {{true, 0x3C8, 5},
          {true, 0x3C9, 10},
          {true, 0x3C9, 20},
          {true, 0x3C9, 30},
          {true, 0x3C7, 5},
          {false, 0x3C9, 10},
          {false, 0x3C9, 20},
          {false, 0x3C9, 30}}},
        {"after blue the write index moves on",
         {{true, 0x3C8, 7},
          {true, 0x3C9, 1},
          {true, 0x3C9, 2},
          {true, 0x3C9, 3},
          {true, 0x3C9, 4},
          {true, 0x3C9, 5},
          {true, 0x3C9, 6},
          {false, 0x3C8, 9},
          {true, 0x3C7, 8},
          {false, 0x3C9, 4},
          {false, 0x3C9, 5},
          {false, 0x3C9, 6}}},
        {"the index wraps after 255",
         {{true, 0x3C8, 255},
          {true, 0x3C9, 1},
          {true, 0x3C9, 1},
          {true, 0x3C9, 1},
          {true, 0x3C9, 9},
          {true, 0x3C9, 8},
          {true, 0x3C9, 7},
          {true, 0x3C7, 0},
          {false, 0x3C9, 9},
          {false, 0x3C9, 8},
          {false, 0x3C9, 7}}},
        {"reads step on to the next entry",
         {{true, 0x3C8, 1},
          {true, 0x3C9, 11},
          {true, 0x3C9, 12},
          {true, 0x3C9, 13},
          {true, 0x3C9, 21},
          {true, 0x3C9, 22},
          {true, 0x3C9, 23},
          {true, 0x3C7, 1},
          {false, 0x3C9, 11},
          {false, 0x3C9, 12},
          {false, 0x3C9, 13},
          {false, 0x3C9, 21},
          {false, 0x3C9, 22},
          {false, 0x3C9, 23}}},
        {"channels keep 6 bits",
         {{true, 0x3C8, 3},
          {true, 0x3C9, 0xFF},
          {true, 0x3C9, 64},
          {true, 0x3C9, 63},
          {true, 0x3C7, 3},
          {false, 0x3C9, 63},
          {false, 0x3C9, 0},
          {false, 0x3C9, 63}}},
        {"a new index drops an incomplete entry",
         {{true, 0x3C8, 4},
          {true, 0x3C9, 50},
          {true, 0x3C9, 50},
          {true, 0x3C8, 4},
          {true, 0x3C9, 1},
          {true, 0x3C9, 2},
          {true, 0x3C9, 3},
          {true, 0x3C7, 4},
          {false, 0x3C9, 1},
          {false, 0x3C9, 2},
          {false, 0x3C9, 3}}},
        {"a new read index starts again at red",
         {{true, 0x3C8, 6},
          {true, 0x3C9, 1},
          {true, 0x3C9, 2},
          {true, 0x3C9, 3},
          {true, 0x3C7, 6},
          {false, 0x3C9, 1},
          {true, 0x3C7, 6},
          {false, 0x3C9, 1},
          {false, 0x3C9, 2},
          {false, 0x3C9, 3}}},
        {"state register tells reading from writing",
         {{true, 0x3C7, 0}, {false, 0x3C7, 3}, {true, 0x3C8, 0}, {false, 0x3C7, 0}}},
        {"pixel mask reads back",
         {{true, 0x3C6, 0x0F}, {false, 0x3C6, 0x0F}, {true, 0x3C6, 0xFF}, {false, 0x3C6, 0xFF}}},
    };
    for (const auto& c : cases) {
        // A new machine for each case keeps entries and half-finished sequences from leaking into
        // the next. It is built before the old one is destroyed, so for a moment both exist.
        machine = std::make_unique<pc::Machine>(host);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            if (s.write) {
                dos::outp(s.port, s.value);
            } else {
                // Reads change state as well, since each one on 3C9h moves to the next channel; a
                // step cannot be left out or repeated without shifting those after it. Steps are
                // counted from 0 in the message.
                EXPECT_EQ(dos::inp(s.port), s.value) << c.name << ", step " << i;
            }
        }
    }
}

// A mode set programs the whole DAC: whatever a program left half done, the
// registers are then being written, from entry 0 and its red.
TEST_F(DacPorts, AModeSetLeavesTheDacWritingEntryZero) {
    // Leaves both sequences in the middle: entry 9 has only its red written, and entry 4 has only
    // its red read.
    dos::outp(0x3C8, 9);
    dos::outp(0x3C9, 5);  // an entry left at its red
    dos::outp(0x3C7, 4);
    (void)dos::inp(0x3C9);  // and one read at its green
    dos::REGS r;
    r.ax = 0x13;
    dos::int86(0x10, r);
    // The state register gives 0 for writing and 3 for reading; without the mode set it would
    // still be 3 from the read index above.
    EXPECT_EQ(dos::inp(0x3C7), 0);
    // No index is set first, so the values reach entry 0 only if the mode set put both the index
    // and the channel back to their start.
    for (const uint8_t v : {11, 12, 13}) dos::outp(0x3C9, v);
    EXPECT_EQ(machine->dac().entry(0).r, 11);
    EXPECT_EQ(machine->dac().entry(0).g, 12);
    EXPECT_EQ(machine->dac().entry(0).b, 13);
    // The three writes have moved the write index on to entry 1, yet the read gives entry 0's red:
    // reading keeps a place of its own.
    EXPECT_EQ(dos::inp(0x3C9), 11);  // reads too start from entry 0's red
}

TEST_F(DacPorts, UnknownPortReadsFFDropsWritesAndIsNotedOnce) {
    dos::outp(0x3C0, 1);
    dos::outp(0x3C0, 2);
    EXPECT_EQ(dos::inp(0x1234), 0xFF);
    EXPECT_EQ(dos::inp(0x1234), 0xFF);
    // Reading 3C0h gives FFh, not the 2 written earlier, and earns a note of its own because reads
    // and writes are noted separately.
    for (int i = 0; i < 2; ++i) {  // the last port, both ways; and the read of a port written
        dos::outp(0xFFFF, 0);
        EXPECT_EQ(dos::inp(0xFFFF), 0xFF);
        EXPECT_EQ(dos::inp(0x3C0), 0xFF);
    }
    const std::string& notes = host.diagnostics();
    // Ten accesses leave five notes, one for each port and direction, in the order they first
    // happened. The comparison is exact, so changing the calls above changes this text.
    EXPECT_EQ(notes,
              "pc: write of unknown port 03C0h (dropped)\npc: read of unknown port 1234h (reads "
              "FFh)\npc: write of unknown port FFFFh (dropped)\npc: read of unknown port FFFFh "
              "(reads FFh)\npc: read of unknown port 03C0h (reads FFh)\n");
}

TEST_F(DacPorts, TraceRecordsEveryAccessInOrder) {
    machine->trace().start();
    dos::REGS r;
    // Any interrupt would do here: it only puts something in the trace for the second start to
    // forget.
    r.ax = 0x0100;
    dos::int86(0x16, r);
    ASSERT_EQ(machine->trace().interrupts().size(), 1u);
    machine->trace().start();  // starting again forgets what came before
    EXPECT_TRUE(machine->trace().interrupts().empty());
    dos::outp(0x3C8, 2);
    dos::outp(0x3C9, 40);
    (void)dos::inp(0x3C8);
    using K = pc::TraceEvent::Kind;
    // A read is recorded with the value it returned. The index is still 2 because only red has
    // been written, and it moves on after blue.
    const std::vector<pc::TraceEvent> expected = {
        {K::Out, 0x3C8, 2}, {K::Out, 0x3C9, 40}, {K::In, 0x3C8, 2}};
    EXPECT_EQ(machine->trace().events(), expected);
}

}  // namespace

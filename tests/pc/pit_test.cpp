#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/dos.h"
#include "pc/pit.h"
#include "tests/support/headless_machine.h"

namespace {

using pc::Pit;

// Ports as a program drives them, at machine times given in input cycles.
struct Driven {
    Pit pit;
    void out(uint16_t port, uint8_t v, uint64_t cycle) { pit.write(port, v, Pit::ns_at(cycle)); }
    uint8_t in(uint16_t port, uint64_t cycle) { return pit.read(port, Pit::ns_at(cycle)); }
    // Control word, then the count's bytes as its access takes them.
    void program(int channel, uint8_t mode, uint32_t count, uint64_t cycle, bool bcd = false) {
        out(0x43, static_cast<uint8_t>(channel << 6 | 0x30 | mode << 1 | (bcd ? 1 : 0)), cycle);
        out(static_cast<uint16_t>(0x40 + channel), static_cast<uint8_t>(count), cycle);
        out(static_cast<uint16_t>(0x40 + channel), static_cast<uint8_t>(count >> 8), cycle);
    }
    std::vector<uint64_t> edges(int channel, uint64_t after, int n) {
        std::vector<uint64_t> out;
        for (int i = 0; i < n; ++i) {
            const auto e = pit.rising_edge_after(channel, after);
            if (!e) break;
            out.push_back(*e);
            after = *e;
        }
        return out;
    }
};

TEST(PitClock, CyclesAndNanosecondsConvertExactly) {
    for (const uint64_t cycle :
         {0ull, 1ull, 1193ull, 65536ull, 1193182ull, 1193182ull * 86400 * 3}) {
        const uint64_t ns = Pit::ns_at(cycle);
        EXPECT_EQ(Pit::cycle_at(ns), cycle) << cycle;
        if (ns > 0) {
            EXPECT_EQ(Pit::cycle_at(ns - 1), cycle - 1) << cycle;
        }
    }
    EXPECT_EQ(Pit::ns_at(Pit::kInputHz), 1'000'000'000u);
    EXPECT_EQ(Pit::cycle_at(10'000'000'000), 11'931'820u);
}

TEST(PitChannel0, PowerOnTicksEvery65536CyclesFromZero) {
    Pit pit;
    EXPECT_EQ(pit.rising_edge_after(0, 0), 65536u);
    EXPECT_EQ(pit.rising_edge_after(0, 65535), 65536u);
    EXPECT_EQ(pit.rising_edge_after(0, 65536), 131072u);
    EXPECT_NEAR(1e9 / (Pit::ns_at(65536) - Pit::ns_at(0)), 18.2065, 0.0001);
}

// Rising edges of the output, which raise IRQ 0, for each mode and count: the
// count is taken on the cycle after the write.
TEST(PitModes, RisingEdgesFollowModeAndCount) {
    const struct {
        uint8_t mode;
        uint32_t count;
        bool bcd;
        std::vector<uint64_t> edges;  // after a write at cycle 100
    } cases[] = {
        {2, 1193, false, {101 + 1193, 101 + 2 * 1193, 101 + 3 * 1193}},
        {3, 1193, false, {101 + 1193, 101 + 2 * 1193, 101 + 3 * 1193}},
        {3, 0, false, {101 + 65536, 101 + 2 * 65536, 101 + 3 * 65536}},  // 0 is 65536
        {2, 0, true, {101 + 10000, 101 + 20000, 101 + 30000}},           // 0 is 10000 in BCD
        {2, 0x1234, true, {101 + 1234, 101 + 2468, 101 + 3702}},         // BCD digits
        {6, 100, false, {201, 301, 401}},                                // 6 is mode 2
        {7, 100, false, {201, 301, 401}},                                // 7 is mode 3
        {0, 500, false, {601}},  // one rise at the count's end
        {4, 500, false, {602}},  // after one low cycle
        {1, 500, false, {}},     // gate always high: never starts
        {2, 2, false, {103, 105, 107}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int{c.mode} << " count " << c.count);
        Driven d;
        d.program(0, c.mode, c.count, 100, c.bcd);
        EXPECT_EQ(d.edges(0, 100, 3), c.edges);
    }
}

// What the output is over a period, sampled cycle by cycle.
TEST(PitModes, OutputWaveforms) {
    const struct {
        uint8_t mode;
        uint32_t count;
        const char* wave;  // from the write's cycle on: 1 high, 0 low
    } cases[] = {
        {0, 4, "000001111111"},  // low from the write until the count ends, then high
        {2, 4, "111101110111"},  // low on the last cycle of each period
        {3, 4, "111001100110"},  // high the first half, low the second
        {3, 5, "111100111001"},  // an odd count: high one cycle longer
        {4, 4, "111110111111"},  // one low cycle at the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int{c.mode} << " count " << c.count);
        Driven d;
        d.program(2, c.mode, c.count, 0);
        d.pit.set_gate(2, true, 0);
        if (c.mode == 2 || c.mode == 3)
            d.program(2, c.mode, c.count, 0);  // counting from the write
        std::string got;
        for (uint64_t cycle = 0; cycle < 12; ++cycle)
            got += d.pit.output(2, Pit::ns_at(cycle)) ? '1' : '0';
        EXPECT_EQ(got, c.wave);
    }
}

TEST(PitReads, LatchHoldsTheCountUntilReadWhole) {
    Driven d;
    d.program(0, 2, 1000, 0);  // counting from cycle 1
    d.out(0x43, 0x00, 301);    // latch channel 0: 1000 - 300 = 700
    EXPECT_EQ(d.in(0x40, 500), 700 & 0xFF);
    d.out(0x43, 0x00, 600);  // a second latch before the first is read whole is ignored
    EXPECT_EQ(d.in(0x40, 900), 700 >> 8);
    // Unlatched, the count as it runs, low byte then high byte.
    const uint8_t lo = d.in(0x40, 951), hi = d.in(0x40, 951);
    EXPECT_EQ(lo | hi << 8, 1000 - 950);
}

TEST(PitReads, ByteAccessModesAndSquareWaveCountsByTwo) {
    Driven d;
    d.out(0x43, 0x10 | 2 << 1, 0);  // channel 0, low byte only, mode 2
    d.out(0x40, 200, 0);
    EXPECT_EQ(d.in(0x40, 51), 150);
    EXPECT_EQ(d.in(0x40, 52), 149);   // no high byte in between
    d.out(0x43, 0x20 | 2 << 1, 100);  // high byte only: 0x0300
    d.out(0x40, 0x03, 100);
    EXPECT_EQ(d.in(0x40, 101), 0x03);
    EXPECT_EQ(d.in(0x40, 101 + 256), 0x02);
    d.program(0, 3, 1000, 1000);  // square wave from cycle 1001
    const uint8_t lo = d.in(0x40, 1011), hi = d.in(0x40, 1011);
    EXPECT_EQ(lo | hi << 8, 1000 - 2 * 10);
    EXPECT_EQ(d.pit.count(0, Pit::ns_at(1001 + 500 + 10)),
              1000u - 2 * 10);  // the second half again
}

TEST(PitReads, ReadBackGivesStatusThenCount) {
    Driven d;
    d.program(2, 3, 100, 0);
    d.pit.set_gate(2, true, Pit::ns_at(0));
    d.out(0x43, 0xC0 | 0x08, 10);  // read back count and status of channel 2
    // Output high in the first half, count loaded, low then high, mode 3.
    EXPECT_EQ(d.in(0x42, 20), 0x80 | 0x30 | 3 << 1);
    const uint8_t lo = d.in(0x42, 20), hi = d.in(0x42, 20);
    EXPECT_EQ(lo | hi << 8, 100 - 2 * 9);
    d.out(0x43, 0xB6, 30);  // a control word: the new count is not loaded yet
    d.out(0x43, 0xE8, 31);  // status only
    EXPECT_EQ(d.in(0x42, 31) & 0x40, 0x40);
}

TEST(PitReload, NewCountInModes2And3WaitsForThePeriodsEnd) {
    Driven d;
    d.program(0, 2, 1000, 0);       // edges at 1001, 2001, ...
    d.out(0x40, 500 & 0xFF, 1500);  // no control word: the new count waits
    d.out(0x40, 500 >> 8, 1500);
    EXPECT_EQ(d.edges(0, 1001, 3), (std::vector<uint64_t>{2001, 2501, 3001}));
    // In mode 0 a new count starts at once.
    d.program(0, 0, 1000, 5000);
    d.out(0x40, 10, 5500);  // the low byte alone stops the count
    EXPECT_FALSE(d.pit.rising_edge_after(0, 5500));
    EXPECT_FALSE(d.pit.output(0, Pit::ns_at(7000)));
    d.out(0x40, 0, 5500);
    EXPECT_EQ(d.edges(0, 5500, 2), (std::vector<uint64_t>{5511}));
}

TEST(PitChannel2, GateStopsAndRestartsTheSquareWave) {
    Driven d;
    d.program(2, 3, 100, 0);
    EXPECT_TRUE(d.pit.output(2, Pit::ns_at(80)));  // gate low: held high
    EXPECT_FALSE(d.pit.rising_edge_after(2, 0));
    d.pit.set_gate(2, true, Pit::ns_at(1000));  // counting from 1001
    EXPECT_TRUE(d.pit.output(2, Pit::ns_at(1001 + 49)));
    EXPECT_FALSE(d.pit.output(2, Pit::ns_at(1001 + 50)));
    EXPECT_EQ(d.pit.rising_edge_after(2, 1000), 1101u);
    // Mode 1 starts at the gate's rise, and again at the next.
    d.program(2, 1, 50, 2000);
    d.pit.set_gate(2, false, Pit::ns_at(2000));
    EXPECT_FALSE(d.pit.rising_edge_after(2, 2000));
    d.pit.set_gate(2, true, Pit::ns_at(2100));
    EXPECT_EQ(d.pit.rising_edge_after(2, 2100), 2151u);
}

}  // namespace

namespace {

class PitPorts : public testing_support::HeadlessMachine {
protected:
    uint16_t latched_count() {
        dos::outp(0x43, 0x00);  // latch channel 0
        const uint8_t lo = dos::inp(0x40);
        return static_cast<uint16_t>(lo | dos::inp(0x40) << 8);
    }
};

// Programs timed short waits by polling the counter or port 61h's refresh
// bit: each read takes bus time, so such a loop moves on, on the virtual
// clock too, and ends when the hardware says.
TEST_F(PitPorts, PollingLoopsOnTheTimerEnd) {
    dos::outp(0x43, 0x34);  // channel 0, mode 2, count 65536
    dos::outp(0x40, 0);
    dos::outp(0x40, 0);
    const uint64_t t0 = pc::Machine::current().clock().now_ns();
    const uint16_t start = latched_count();
    while (static_cast<uint16_t>(start - latched_count()) < 1193) {
    }
    const uint64_t waited = pc::Machine::current().clock().now_ns() - t0;
    EXPECT_GE(waited, 999'000u);  // 1193 cycles, 1 ms, to within a loop's reads
    EXPECT_LE(waited, 1'004'000u);

    const uint64_t t1 = pc::Machine::current().clock().now_ns();
    uint8_t bit = dos::inp(0x61) & 0x10;
    for (int changes = 0; changes < 10;) {
        const uint8_t now = dos::inp(0x61) & 0x10;
        if (now != bit) ++changes;
        bit = now;
    }
    const uint64_t refreshes = pc::Machine::current().clock().now_ns() - t1;
    EXPECT_GE(refreshes, 9 * 15'000u);  // a turn every 18 cycles, 15.1 µs
    EXPECT_LE(refreshes, 11 * 15'200u);
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "pc/pit.h"
#include "pc/sound_rate.h"
#include "pc/speaker.h"
#include "tests/pc/sound_support.h"

namespace {

using pc::Pit;
using sound_test::SoundMachine;

// --- The output's changes, against the output cycle by cycle ----------------

struct ChangeCase {
    const char* name;
    uint8_t mode;
    uint32_t count;
    // Something done to the channel part way: a new count (modes 2 and 3 take
    // it at the period's end), the gate low and high again, or nothing.
    enum class Then { Nothing, NewCount, GateLowHigh, FirstByteOnly } then;
};

void program(Pit& pit, uint8_t mode, uint32_t count, uint64_t cycle) {
    const uint64_t ns = Pit::ns_at(cycle);
    pit.write(0x43, static_cast<uint8_t>(0x80 | 0x30 | mode << 1), ns);
    pit.write(0x42, static_cast<uint8_t>(count), ns);
    pit.write(0x42, static_cast<uint8_t>(count >> 8), ns);
}

// Drives two timers the same way: one read every cycle, one asked only for its
// changes between the writes, as the speaker follows it. Both must show the
// same output on every cycle, through a change of count or of the gate.
TEST(SpeakerChannel, ChangesFoundMatchTheOutputCycleByCycle) {
    const ChangeCase cases[] = {
        {"square of 2712", 3, 2712, ChangeCase::Then::Nothing},
        {"square of 5 (odd)", 3, 5, ChangeCase::Then::Nothing},
        {"square of 2", 3, 2, ChangeCase::Then::Nothing},
        {"square of 1 (always high)", 3, 1, ChangeCase::Then::Nothing},
        {"square of 0 (65536)", 3, 0, ChangeCase::Then::GateLowHigh},
        {"square, a new count", 3, 7, ChangeCase::Then::NewCount},
        {"square, the gate off and on", 3, 9, ChangeCase::Then::GateLowHigh},
        {"rate of 4", 2, 4, ChangeCase::Then::Nothing},
        {"rate of 1", 2, 1, ChangeCase::Then::Nothing},
        {"rate, a new count", 2, 6, ChangeCase::Then::NewCount},
        {"rate, the gate off and on", 2, 5, ChangeCase::Then::GateLowHigh},
        {"one-shot of 30", 0, 30, ChangeCase::Then::Nothing},
        {"one-shot stopped by a first byte", 0, 300, ChangeCase::Then::FirstByteOnly},
        {"strobe of 11", 4, 11, ChangeCase::Then::Nothing},
    };
    constexpr uint64_t kStart = 1000, kEnd = kStart + 140'000;  // a whole period of 65536
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // What is done to the channel, and at which cycle.
        struct Event {
            uint64_t cycle;
            int what;  // 0 a new count's two bytes, 1 gate low, 2 gate high, 3 a first byte
        };
        std::vector<Event> events;
        switch (c.then) {
            case ChangeCase::Then::Nothing: break;
            case ChangeCase::Then::NewCount: events = {{1101, 0}}; break;
            case ChangeCase::Then::GateLowHigh: events = {{1101, 1}, {1114, 2}}; break;
            case ChangeCase::Then::FirstByteOnly: events = {{1020, 3}}; break;
        }
        auto apply = [](Pit& pit, const Event& e) {
            const uint64_t ns = Pit::ns_at(e.cycle);
            switch (e.what) {
                case 0:
                    pit.write(0x42, 3, ns);
                    pit.write(0x42, 0, ns);
                    break;
                case 1: pit.set_gate(2, false, ns); break;
                case 2: pit.set_gate(2, true, ns); break;
                default: pit.write(0x42, 5, ns); break;
            }
        };
        Pit stepped, asked;
        for (Pit* pit : {&stepped, &asked}) {
            pit->set_gate(2, true, Pit::ns_at(kStart - 1));
            program(*pit, c.mode, c.count, kStart);
        }

        std::vector<bool> want;
        size_t next = 0;
        for (uint64_t cycle = kStart; cycle < kEnd; ++cycle) {
            for (; next < events.size() && events[next].cycle == cycle; ++next)
                apply(stepped, events[next]);
            want.push_back(stepped.output_at_cycle(2, cycle));
        }

        std::vector<bool> got;
        bool level = asked.output_at_cycle(2, kStart);
        uint64_t cursor = kStart;
        auto follow_to = [&](uint64_t limit) {  // levels of (cursor, limit]
            while (auto change = asked.output_change_after(2, cursor, limit)) {
                got.resize(*change - kStart, level);
                level = !level;
                cursor = *change;
            }
            cursor = limit;
        };
        got.push_back(level);
        for (const Event& e : events) {
            follow_to(e.cycle);
            apply(asked, e);
            got.resize(e.cycle - kStart, level);
            level = asked.output_at_cycle(2, e.cycle);  // the write's own effect
        }
        follow_to(kEnd - 1);
        got.resize(kEnd - kStart, level);

        EXPECT_EQ(got, want);
        if (c.mode != 3 || c.count != 1) {
            EXPECT_GT(std::count(want.begin(), want.end(), false), 0) << "never low";
        }
    }
}

// --- The sound made --------------------------------------------------------

constexpr uint64_t kMs = 1'000'000;

TEST(SpeakerSound, A440PlaysAt440Hz) {
    SoundMachine pc;
    pc.wait_ns(100 * kMs);
    pc.tone(2712);  // 1 193 182 / 2712 = 439.97 Hz
    pc.wait_ns(4'000 * kMs);
    const auto& s = pc.samples();
    // A second in, the high-pass has settled.
    const double hz = sound_test::crossing_hz(s, pc::kSampleHz * 1, s.size());
    EXPECT_NEAR(hz, 440.0, 0.5);
    EXPECT_NEAR(hz, 1'193'182.0 / 2712, 0.02);
    const auto loudest = *std::max_element(s.begin() + pc::kSampleHz, s.end());
    EXPECT_GT(loudest, pc::Speaker::kAmplitude / 4) << "a tone that is heard";
}

// A square wave's harmonics above 24 kHz fold back between its own harmonics if
// sampled as it stands. Drawn in band-limited steps, what lies between them is
// far below the fundamental. A tone high enough to have few harmonics below
// 24 kHz, at divisors whose periods are not whole numbers of samples.
TEST(SpeakerSound, SquareWavesFoldNoTonesBack) {
    for (const uint16_t divisor : {383, 271, 1000}) {
        SCOPED_TRACE(divisor);
        SoundMachine pc;
        pc.tone(divisor);
        pc.wait_ns(2'000 * kMs);
        const auto& s = pc.samples();
        constexpr size_t kN = 1 << 16;
        const auto mag = sound_test::spectrum(s, pc::kSampleHz / 2, kN);
        const double f0 = 1'193'182.0 / divisor;
        const double bin_hz = static_cast<double>(pc::kSampleHz) / kN;
        const auto bin = [&](double hz) { return static_cast<size_t>(std::lround(hz / bin_hz)); };
        double fundamental = 0;
        for (size_t b = bin(f0) - 4; b <= bin(f0) + 4; ++b)
            fundamental = std::max(fundamental, mag[b]);
        // Everything below 19 kHz that is neither a harmonic (odd or even: a
        // divisor that is odd makes the wave a little uneven) nor near 0 Hz.
        double worst = 0, worst_hz = 0;
        for (size_t b = bin(40); b < bin(19'000); ++b) {
            const double hz = static_cast<double>(b) * bin_hz;
            const double k = std::round(hz / f0);
            if (k >= 1 && std::abs(hz - k * f0) < 6 * bin_hz) continue;
            if (mag[b] > worst) {
                worst = mag[b];
                worst_hz = hz;
            }
        }
        const double db = 20 * std::log10(worst / fundamental);
        EXPECT_LT(db, -75.0) << "at " << worst_hz << " Hz";
    }
}

// Sampled sound: the program holds the channel's output high (gate low) and
// toggles bit 1 itself, here every 500 µs: a 1 kHz square wave.
TEST(SpeakerSound, ToggledDataBitPlaysItsOwnWave) {
    SoundMachine pc;
    uint8_t p61 = static_cast<uint8_t>(pc.m().in(0x61) & ~3);
    const uint64_t start = pc.m().clock().now_ns();
    for (int i = 1; i <= 4000; ++i) {
        p61 ^= 2;
        pc.m().out(0x61, p61);
        pc.m().wait_until(start + static_cast<uint64_t>(i) * 500'000);
    }
    const auto& s = pc.samples();
    EXPECT_NEAR(sound_test::crossing_hz(s, pc::kSampleHz / 2, s.size()), 1000.0, 0.05);
}

// A beep is heard from the refresh it starts in: its first sample within one
// refresh (1796 / 125 875 s) of the machine time of the write, and none before.
TEST(SpeakerSound, BeepStartsWithinARefreshOfItsWrite) {
    for (const uint64_t at_us : {0ull, 100'003ull, 1'234'567ull}) {
        SCOPED_TRACE(at_us);
        SoundMachine pc;
        pc.wait_ns(at_us * 1000);
        const uint64_t write_ns = pc.m().clock().now_ns();
        pc.tone(1331);
        pc.wait_ns(50 * kMs);
        const auto& s = pc.samples();
        const auto first =
            std::find_if(s.begin(), s.end(), [](int16_t v) { return std::abs(v) > 100; });
        ASSERT_NE(first, s.end());
        const double first_s = static_cast<double>(first - s.begin()) / pc::kSampleHz;
        const double write_s = static_cast<double>(write_ns) / 1e9;
        EXPECT_GE(first_s, write_s);
        EXPECT_LT(first_s - write_s, 1796.0 / 125'875);
    }
}

// The same program makes the same samples, and as many as its machine time
// holds: 48 000 a second, handed over as frames are shown.
TEST(SpeakerSound, HeadlessRunsMatchBitForBitAndKeepTime) {
    auto run = [] {
        SoundMachine pc;
        for (const uint16_t divisor : {4560, 4063, 3619, 3416, 3043, 2711, 2415, 2280}) {
            pc.tone(divisor);
            pc.m().delay(120);
            pc.m().out(0x61, static_cast<uint8_t>(pc.m().in(0x61) & ~3));
            pc.m().delay(17);
        }
        // The last sample may wait for the timer's next input cycle.
        EXPECT_NEAR(static_cast<double>(pc.samples().size()),
                    static_cast<double>(pc::samples_due(pc.m().clock().now_ns())), 1.0);
        return pc.samples();
    };
    const auto first = run();
    const auto second = run();
    ASSERT_EQ(first.size(), second.size());
    EXPECT_TRUE(first == second);
    EXPECT_GT(*std::max_element(first.begin(), first.end()), 1000);
}

// A wait of minutes with nothing shown is handed over a second at a time, and
// a host that plays no sound is given none.
TEST(SpeakerSound, LongWaitsAreHandedOverASecondAtATime) {
    SoundMachine pc;
    pc.tone(1331);
    pc.wait_ns(600'000 * kMs);
    EXPECT_EQ(pc.samples().size() / pc::kSampleHz, 600u);
    EXPECT_LE(pc.host.largest, pc::kSampleHz);

    struct Silent final : pc::ForwardingHost {
        using ForwardingHost::ForwardingHost;
        void play_samples(const int16_t*, size_t count) override { given += count; }
        size_t given = 0;
    };
    host::HeadlessHost headless;
    Silent silent(headless);
    {
        pc::Machine machine(silent, pc::MachineOptions{.paced = false});
        machine.out(0x61, 3);
        machine.delay(100);
    }
    EXPECT_EQ(silent.given, 0u);
}

}  // namespace

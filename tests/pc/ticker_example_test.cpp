// The ticker example (examples/ticker) on the headless machine: its timer's
// count by machine time, its keyboard handler, the same frames on every run.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "examples/ticker/ticker.h"
#include "host/headless/headless_host.h"
#include "pc/bios_data.h"
#include "pc/dos.h"
#include "pc/font8x8.h"
#include "pc/forwarding_host.h"
#include "pc/machine.h"
#include "pc/pit.h"

namespace {

using pc::Pit;

// The headless host's clock, calling `on_pass` once, as a wait first takes it
// past `at_ns`: the machine waits no further than its next interrupt, so every
// interrupt due by `at_ns` has run then and none after it.
class WatchedClock final : public pc::Clock {
public:
    WatchedClock(pc::VirtualClock& inner, uint64_t at_ns, std::function<void()> on_pass)
        : inner_(inner), at_(at_ns), on_pass_(std::move(on_pass)) {}
    uint64_t now_ns() const override { return inner_.now_ns(); }
    void wait_until(uint64_t deadline_ns) override {
        if (on_pass_ && deadline_ns > at_) {
            on_pass_();
            on_pass_ = nullptr;
        }
        inner_.wait_until(deadline_ns);
    }
    int64_t calendar_seconds() const override { return inner_.calendar_seconds(); }

private:
    pc::VirtualClock& inner_;
    uint64_t at_;
    std::function<void()> on_pass_;
};

class WatchedHost final : public pc::ForwardingHost {
public:
    WatchedHost(host::HeadlessHost& inner, WatchedClock& clock)
        : ForwardingHost(inner), clock_(clock) {}
    pc::Clock& clock() override { return clock_; }

private:
    WatchedClock& clock_;
};

constexpr uint64_t kSecond = 1'000'000'000;

struct TickerRun {
    uint32_t ticks_at_10s = 0;
    uint32_t bios_ticks_at_10s = 0;
    uint64_t frames_digest = 0xcbf29ce484222325;  // FNV-1a over every frame shown
    uint64_t frames = 0;
    pc::FrameCopy last;
    int status = -1;
    bool stopped_at_deadline = false;
};

// Runs the ticker for `seconds` of machine time with `script` playing keys.
TickerRun run_ticker(uint64_t stop_ns, const std::function<void(host::HeadlessHost&)>& script) {
    TickerRun run;
    host::HeadlessHost headless;
    WatchedClock clock(headless.virtual_clock(), 10 * kSecond, [&] {
        run.ticks_at_10s = ticker::ticks();
        run.bios_ticks_at_10s = pc::bios_data::read32(pc::bios_data::kTimerTicks);
    });
    WatchedHost host(headless, clock);
    headless.on_present([&](const host::CapturedFrame& f, uint64_t) {
        for (const uint8_t p : f.pixels)
            run.frames_digest = (run.frames_digest ^ p) * 0x100000001b3;
        ++run.frames;
        run.last = f;
    });
    script(headless);
    pc::Machine machine(host, pc::MachineOptions{.deadline_ns = stop_ns});
    try {
        run.status = ticker::run();
    } catch (const pc::MachineStopped& stopped) {
        run.stopped_at_deadline = stopped.cause() == pc::MachineStopped::Cause::Deadline;
    }
    return run;
}

// Whether the frame shows `text` from cell (row, column) in `colour`.
bool shows(const pc::FrameCopy& f, int row, int column, const std::string& text, uint8_t colour) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto& g = pc::font8x8()[static_cast<uint8_t>(text[i])];
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const int px = (column + static_cast<int>(i)) * 8 + x, py = row * 8 + y;
                const uint8_t want = (g[y] & (0x80 >> x)) ? colour : 0;
                if (f.pixels[py * 320 + px] != want) return false;
            }
        }
    }
    return true;
}

TEST(TickerExample, CountsItsThousandHertzTicksExactlyOnMachineTime) {
    const TickerRun run = run_ticker(10 * kSecond + kSecond / 2, [](host::HeadlessHost&) {});
    EXPECT_TRUE(run.stopped_at_deadline);
    // 1193 cycles of 1 193 182 Hz is 1000.15 Hz: from the cycle after the
    // timer was set, at machine time 0, 10 s hold 10 001 ticks (10 001.5).
    EXPECT_EQ(run.ticks_at_10s, (Pit::cycle_at(10 * kSecond) - 1) / ticker::kDivisor);
    EXPECT_EQ(run.ticks_at_10s, 10001u);
    // Chaining every 65536 cycles' worth keeps the BIOS's time of day: 182
    // ticks by 10 s, as without the program.
    EXPECT_EQ(run.bios_ticks_at_10s, 182u);
}

TEST(TickerExample, ShowsEveryScanCodeAndTheSameFramesOnEveryRun) {
    auto keys = [](host::HeadlessHost& h) {
        h.key_down(0x1E, 'a', 2 * kSecond);
        h.key_up(0x1E, 2 * kSecond);  // a tap in one burst: the break is seen too
        h.key_down(0x30, 'b', 3 * kSecond);
    };
    const TickerRun first = run_ticker(4 * kSecond, keys);
    const TickerRun second = run_ticker(4 * kSecond, keys);
    EXPECT_GT(first.frames, 200u);
    EXPECT_EQ(first.frames, second.frames);
    EXPECT_EQ(first.frames_digest, second.frames_digest);
    EXPECT_TRUE(shows(first.last, 7, 1, "scan code 30h", 10));
    EXPECT_TRUE(shows(first.last, 1, 1, "Timer at 1 kHz", 15));

    const TickerRun tap = run_ticker(2 * kSecond + kSecond / 10, keys);
    EXPECT_TRUE(shows(tap.last, 7, 1, "scan code 9Eh", 10));
}

TEST(TickerExample, EscPutsTheTimerAndVectorsBack) {
    host::HeadlessHost host;
    host.press_esc(kSecond);
    pc::Machine machine(host, pc::MachineOptions{.deadline_ns = 5 * kSecond});
    const auto bios08 = dos::getvect(0x08), bios09 = dos::getvect(0x09);
    EXPECT_EQ(ticker::run(), 0);
    EXPECT_EQ(dos::getvect(0x08), bios08);
    EXPECT_EQ(dos::getvect(0x09), bios09);
    EXPECT_EQ(host.mode(), pc::VideoMode::Text);
    const uint64_t now = host.virtual_clock().now_ns();
    const auto edge = machine.pit().rising_edge_after(0, Pit::cycle_at(now));
    ASSERT_TRUE(edge);
    EXPECT_EQ(*machine.pit().rising_edge_after(0, *edge) - *edge, 65536u);  // 18.2 Hz again
}

}  // namespace

#include <gtest/gtest.h>

#include "pc/dos.h"
#include "pc/forwarding_host.h"
#include "pc/input_status.h"
#include "tests/support/headless_machine.h"

namespace {

using pc::RetraceTiming;

class StatusPort : public testing_support::HeadlessMachine {};

TEST_F(StatusPort, RetraceBitOverOneVirtualFrame) {
    // Sampled at fixed points of frame 3 without polling the port.
    const uint64_t start = 3 * RetraceTiming::kFrameNs;
    const struct {
        uint64_t at;
        bool retrace;
    } samples[] = {
        {start, true},
        {start + RetraceTiming::kRetraceNs - 1, true},
        {start + RetraceTiming::kRetraceNs, false},
        {start + RetraceTiming::kFrameNs / 2, false},
        {start + RetraceTiming::kFrameNs - 1, false},
        {start + RetraceTiming::kFrameNs, true},
    };
    for (const auto& s : samples) {
        EXPECT_EQ(RetraceTiming::in_retrace(s.at), s.retrace) << s.at;
        EXPECT_EQ(RetraceTiming::status(s.at) & 8, s.retrace ? 8 : 0);
    }
    EXPECT_NEAR(1e9 / RetraceTiming::kFrameNs, 70.086, 0.001);
}

TEST_F(StatusPort, PollingMovesTimeToTheBitsNextChange) {
    auto& clock = host.virtual_clock();
    clock.wait_until(1000 * 1000);      // inside frame 0, after its retrace
    EXPECT_EQ(dos::inp(0x3DA) & 8, 0);  // the bit as it is now
    EXPECT_EQ(dos::inp(0x3DA) & 8, 0);  // a first repeat: still as it is now
    EXPECT_EQ(clock.now_ns(), 1000u * 1000u);
    EXPECT_EQ(dos::inp(0x3DA) & 8, 8);  // polling on: the retrace of frame 1 begins
    EXPECT_EQ(clock.now_ns(), RetraceTiming::kFrameNs);
    EXPECT_EQ(dos::inp(0x3DA), 0x09);  // bits 3 and 0 during the retrace
    EXPECT_EQ(dos::inp(0x3DA), 0x00);
    EXPECT_EQ(clock.now_ns(), RetraceTiming::kFrameNs + RetraceTiming::kRetraceNs);
    clock.wait_until(2 * RetraceTiming::kFrameNs);  // time moves on by itself
    EXPECT_EQ(dos::inp(0x3DA), 0x09);               // a change, seen at once
    EXPECT_EQ(clock.now_ns(), 2 * RetraceTiming::kFrameNs);
}

// A program that looks at the bit now and then gets it as it stands: only
// reads closer together than a retrace lasts are a loop waiting on it.
TEST(StatusPortReads, SparseReadsNeverWaitCloseOnesPoll) {
    constexpr uint64_t F = RetraceTiming::kFrameNs;
    const struct {
        uint64_t gap_ns;
        bool polls;
    } cases[] = {
        {0, true},
        {10'000, true},
        {RetraceTiming::kRetraceNs - 1, true},
        {RetraceTiming::kRetraceNs, false},
        {1'000'000, false},
        {14'000'000, false},
        {F, false},  // the same instant of every frame: the bit repeats for ever
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gap_ns);
        host::HeadlessHost host;
        pc::Machine machine(host);
        auto& clock = host.virtual_clock();
        clock.wait_until(F / 3);  // outside a retrace
        for (int i = 0; i < 5; ++i) {
            const uint64_t before = clock.now_ns();
            const uint8_t got = dos::inp(0x3DA);
            // Polling: the third read (the second repeat) waits for the retrace.
            const bool waits = c.polls && i == 2;
            EXPECT_EQ(clock.now_ns() > before, waits) << "read " << i;
            EXPECT_EQ(got, RetraceTiming::status(clock.now_ns())) << "read " << i;
            if (waits) break;
            clock.advance(c.gap_ns);
        }
    }
}

// The engine's retrace wait: bit set, then bit clear.
void wait_retrace() {
    while ((dos::inp(0x3DA) & 8) == 0) {
    }
    while ((dos::inp(0x3DA) & 8) != 0) {
    }
}

void poll_until_set() {
    while ((dos::inp(0x3DA) & 8) == 0) {
    }
}

// The other common wait: for the start of the next retrace.
void wait_retrace_start() {
    while ((dos::inp(0x3DA) & 8) != 0) {
    }
    poll_until_set();
}

TEST_F(StatusPort, RetraceWaitEndsAtTheEndOfTheRetraceInProgress) {
    auto& clock = host.virtual_clock();
    clock.wait_until(5 * RetraceTiming::kFrameNs + 10);  // in a retrace already
    wait_retrace();
    EXPECT_EQ(clock.now_ns(), 5 * RetraceTiming::kFrameNs + RetraceTiming::kRetraceNs);
    wait_retrace();  // outside one: waits for the next
    EXPECT_EQ(clock.now_ns(), 6 * RetraceTiming::kFrameNs + RetraceTiming::kRetraceNs);
}

// After the program's own reads saw a retrace, the next wait ends with that
// retrace, 63.6 µs after it began, never a frame later.
TEST(StatusPortWaits, RightAfterTheProgramSawARetraceEndWithIt) {
    constexpr uint64_t F = RetraceTiming::kFrameNs, R = RetraceTiming::kRetraceNs;
    const struct {
        const char* lead_in;
        void (*before)(pc::VirtualClock&);
    } cases[] = {
        {"poll until set",
         [](pc::VirtualClock& c) {
             c.wait_until(3 * F - 1000);
             poll_until_set();
             EXPECT_EQ(c.now_ns(), 3 * F);
         }},
        {"one read inside a retrace, time moves on inside it",
         [](pc::VirtualClock& c) {
             c.wait_until(3 * F + 100);
             EXPECT_EQ(dos::inp(0x3DA) & 8, 8);
             c.wait_until(3 * F + R / 2);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lead_in);
        for (const bool start_wait : {false, true}) {
            host::HeadlessHost host;
            pc::Machine machine(host);
            auto& clock = host.virtual_clock();
            c.before(clock);
            if (start_wait) {
                // Until clear, then until set: the next retrace's start.
                wait_retrace_start();
                EXPECT_EQ(clock.now_ns(), 4 * F) << "until clear, then until set";
            } else {
                wait_retrace();
                EXPECT_EQ(clock.now_ns(), 3 * F + R) << "wait_retrace";
            }
        }
    }
}

// A host whose sleeps overrun, as a loaded computer's do: every wait ends
// `overrun_ns` after the time asked for.
class OversleepingClock final : public pc::Clock {
public:
    OversleepingClock(pc::VirtualClock& inner, uint64_t overrun_ns)
        : inner_(inner), overrun_(overrun_ns) {}
    uint64_t now_ns() const override { return inner_.now_ns(); }
    void wait_until(uint64_t deadline_ns) override {
        if (deadline_ns > inner_.now_ns()) inner_.wait_until(deadline_ns + overrun_);
    }
    int64_t calendar_seconds() const override { return inner_.calendar_seconds(); }

private:
    pc::VirtualClock& inner_;
    uint64_t overrun_;
};

class OversleepingHost final : public pc::ForwardingHost {
public:
    OversleepingHost(host::HeadlessHost& inner, uint64_t overrun_ns)
        : ForwardingHost(inner), clock_(inner.virtual_clock(), overrun_ns) {}
    pc::Clock& clock() override { return clock_; }

private:
    OversleepingClock clock_;
};

// A poll loop whose wait for the retrace overslept past its end still sees the
// retrace it waited for, once: the wait ends in that frame, not a frame later
// (or never, if every wait overran the 63.6 µs retrace).
TEST(StatusPortWaits, AWaitThatOversleptTheRetraceStillSeesIt) {
    constexpr uint64_t F = RetraceTiming::kFrameNs;
    for (const uint64_t overrun : {uint64_t{10'000}, uint64_t{100'000}, uint64_t{2'000'000}}) {
        SCOPED_TRACE(overrun);
        host::HeadlessHost headless;
        OversleepingHost host(headless, overrun);
        pc::Machine machine(host, pc::MachineOptions{.deadline_ns = 1'000'000'000});
        dos::REGS r;
        r.ax = 0x13;
        dos::int86(0x10, r);
        headless.virtual_clock().wait_until(2 * F + F / 2);
        const uint64_t presented = headless.frames_presented();
        wait_retrace();
        // Woken inside the retrace, the loop waits for its end as well (and oversleeps that).
        const uint64_t end = overrun < RetraceTiming::kRetraceNs ? RetraceTiming::kRetraceNs : 0;
        EXPECT_EQ(headless.virtual_clock().now_ns(), 3 * F + end + overrun);
        EXPECT_EQ(headless.frames_presented(), presented + 1);  // shown as the retrace began
    }
}

TEST_F(StatusPort, RetraceStartPresentsTheFrameInGraphicsMode) {
    dos::REGS r;
    r.ax = 0x13;
    dos::int86(0x10, r);
    const uint64_t before = host.frames_presented();
    wait_retrace();
    EXPECT_EQ(host.frames_presented(), before + 1);
}

}  // namespace

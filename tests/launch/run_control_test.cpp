// The ways a run ends, through the runner and the top of the host stack, on
// the headless machine: what the status is, and that the files' finisher runs
// on each.
#include "host/launch/run_control.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

#include "host/headless/headless_host.h"
#include "host/launch/runner.h"
#include "host/launch/signals.h"
#include "pc/dos.h"
#include "pc/input_status.h"
#include "pc/machine.h"

namespace host {
namespace {

using namespace dos;

constexpr uint64_t kDeadlineNs = 3'600'000'000'000;  // an hour of machine time: a hung case fails

// Reads keys until Esc: 0, or 1 when the input ended first.
int keys_until_esc() {
    for (;;) {
        const int16_t key = getch();
        if (key == 27) return 0;
        if (key < 0) return 1;
    }
}

// Sets mode 13h and shows frames until Esc.
int frames_until_esc() {
    REGS regs{};
    regs.ax = 0x13;
    int86(0x10, regs);
    for (;;) {
        if (kbhit() && getch() == 27) return 0;
        inp(0x60);  // one refresh
    }
}

// As frames_until_esc, presenting twice a refresh: a frame drawn, then shown
// again at the retrace (as a loop that also waits on port 3DAh does).
int two_presents_a_refresh() {
    REGS regs{};
    regs.ax = 0x13;
    int86(0x10, regs);
    for (uint8_t n = 0;; ++n) {
        if (kbhit() && getch() == 27) return 0;
        video_frame()[0] = n;
        pc::Machine::current().present();
        inp(0x60);  // one refresh
    }
}

struct Outcome {
    int status = -1;
    bool finished = false;
    uint64_t frames = 0;
};

Outcome run(HeadlessHost& host, RunLimits limits, const std::function<int()>& program) {
    RunControl control(host, limits);
    Outcome result;
    MachineRun machine_run;
    machine_run.host = &control;
    machine_run.machine.deadline_ns = kDeadlineNs;
    machine_run.program = program;
    machine_run.finish = [&] { result.finished = true; };
    result.status = run_machine(machine_run);
    result.frames = control.frames_shown();
    return result;
}

TEST(WaysOut, TheLimitsEndTheRunWithStatus0AndTheFilesFinished) {
    {
        HeadlessHost host;
        host.keep_input_open(true);
        const Outcome r = run(host, {.frames = 30, .seconds_ns = {}}, frames_until_esc);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.frames, 30u);
        EXPECT_EQ(host.frames_presented(), 30u);
        EXPECT_TRUE(r.finished);
    }
    {
        HeadlessHost host;
        host.keep_input_open(true);
        const Outcome r = run(host, {.frames = {}, .seconds_ns = 2'000'000'000}, frames_until_esc);
        EXPECT_EQ(r.status, 0);
        EXPECT_NEAR(static_cast<double>(r.frames), 2e9 / pc::RetraceTiming::kFrameNs, 2);
        EXPECT_TRUE(r.finished);
    }
    {
        // --frames counts refreshes of machine time, not presents.
        HeadlessHost host;
        host.keep_input_open(true);
        const Outcome r = run(host, {.frames = 30, .seconds_ns = {}}, two_presents_a_refresh);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(host.virtual_clock().now_ns(), 30 * pc::RetraceTiming::kFrameNs);
        EXPECT_GT(r.frames, 30u);
        EXPECT_TRUE(r.finished);
    }
}

TEST(WaysOut, ClosingTheWindowEndsTheProgramWhateverTheKeyBufferHolds) {
    // Sixteen keys typed, more than the BIOS buffer's fifteen, then the close:
    // it is not queued behind them, so it is not the one dropped.
    for (int (*program)() : {keys_until_esc, frames_until_esc}) {
        HeadlessHost host;
        for (int i = 0; i < 16; ++i) host.type('a', 1'000'000);
        host.close_window(1'000'000);
        host.keep_input_open(true);  // nothing else ends it
        const Outcome r = run(host, {}, program);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.finished);
    }
}

// The stops asked from outside are process-wide, once: each case in a child.
TEST(WaysOutDeathTest, AStopSignalOrARequestEndsTheProgramWithItsStatusAfterItsFiles) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto stopped_by = [](const std::function<void()>& ask) {
        HeadlessHost host;
        host.keep_input_open(true);
        bool asked = false;
        const Outcome r = run(host, {}, [&] {
            REGS regs{};
            regs.ax = 0x13;
            int86(0x10, regs);
            for (int n = 0;; ++n) {
                if (n == 10 && !asked) {
                    asked = true;
                    ask();
                }
                inp(0x60);
            }
            return 0;
        });
        std::_Exit(r.finished && r.frames < 12 ? r.status : 99);
    };
    EXPECT_EXIT(stopped_by([] { note_stop_signal(SIGTERM); }),
                ::testing::ExitedWithCode(128 + SIGTERM), "");
    EXPECT_EXIT(stopped_by([] { request_stop(4); }), ::testing::ExitedWithCode(4), "");
    EXPECT_EXIT(
        {
            install_signal_handlers();
            stopped_by([] { raise(SIGINT); });
        },
        ::testing::ExitedWithCode(128 + SIGINT), "");
}

}  // namespace
}  // namespace host

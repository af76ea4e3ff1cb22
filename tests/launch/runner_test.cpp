// The runner turns however a program ends into the status the process ends with.
#include "host/launch/runner.h"

#include <gtest/gtest.h>

#include "host/headless/headless_host.h"
#include "host/launch/exit_status.h"
#include "pc/dos.h"

namespace pc {
namespace {

void set_mode_13h() {
    dos::REGS regs;
    regs.ax = 0x0013;
    dos::int86(0x10, regs);
}

TEST(Runner, EveryWayAProgramEndsHasItsStatus) {
    struct Case {
        const char* what;
        bool no_display;
        uint64_t deadline_ns;
        std::function<int()> program;
        int status;
    };
    const Case cases[] = {
        {"its own status", false, UINT64_MAX, [] { return 7; }, 7},
        {"a mode the host cannot show", true, UINT64_MAX,
         [] {
             set_mode_13h();
             return 0;
         },
         kExitNoDisplay},
        {"its deadline", false, 1'000'000'000,
         [] {
             for (;;) dos::delay(100);
             return 0;
         },
         kExitDeadline},
        {"a stop a host asked for", false, UINT64_MAX,
         []() -> int { throw MachineStopped(130, "interrupted"); }, 130},
    };
    for (const Case& c : cases) {
        HeadlessHost host;
        if (c.no_display) host.fail_mode_changes("no display available");
        MachineRun run;
        run.host = &host;
        run.machine.deadline_ns = c.deadline_ns;
        run.program = c.program;
        EXPECT_EQ(run_machine(run), c.status) << c.what;
    }
}

}  // namespace
}  // namespace pc

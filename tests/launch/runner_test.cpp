// The runner turns however a program ends into the status the process ends with.
#include "host/launch/runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>

#include "host/headless/headless_host.h"
#include "host/launch/exit_status.h"
#include "pc/dos.h"

namespace host {
namespace {

void set_mode_13h() {
    // The mode is set from inside the program, so a host told to fail mode changes refuses it
    // while run_machine is running.
    dos::REGS regs;
    regs.ax = 0x0013;
    dos::int86(0x10, regs);
}

TEST(Runner, EveryWayAProgramEndsHasItsStatus) {
    struct Case {
        const char* what;
        bool no_display;
        // UINT64_MAX leaves a case with no deadline it could reach.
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
             // Never leaves by itself: each delay uses 100 ms of machine time, so about ten of
             // them reach the deadline of 1'000'000'000 ns. The return after it is what makes the
             // lambda's type int.
             for (;;) dos::delay(100);
             return 0;
         },
         kExitDeadline},
        {"a stop a host asked for", false, UINT64_MAX,
         []() -> int { throw pc::MachineStopped(130, "interrupted"); }, 130},
        {"memory it could not have", false, UINT64_MAX, []() -> int { throw std::bad_alloc(); },
         kExitOutOfMemory},
    };
    for (const Case& c : cases) {
        // A new host for each case, so mode changes refused in one do not carry over into the
        // next.
        HeadlessHost host;
        if (c.no_display) host.fail_mode_changes("no display available");
        MachineRun run;
        run.host = &host;
        run.machine.deadline_ns = c.deadline_ns;
        run.program = c.program;
        EXPECT_EQ(run_machine(run), c.status) << c.what;
    }
}

TEST(Runner, MemoryThatCannotBeHadIsOneLineWithTheFilesFinished) {
    HeadlessHost host;
    bool finished = false;
    MachineRun run;
    run.host = &host;  // the line as the machine gives it, before it is a note
    run.program = []() -> int {
        dos::inp(0x60);  // a refresh: the line says when
        throw std::bad_alloc();
    };
    run.finish = [&] { finished = true; };
    // The exception does not leave run_machine: it comes back as a status, and finish has run by
    // then.
    EXPECT_EQ(run_machine(run), kExitOutOfMemory);
    EXPECT_TRUE(finished);
    const std::string& said = host.diagnostics();
    // With a start position of 0, rfind can match only at the very beginning, so this is a prefix
    // test.
    EXPECT_EQ(said.rfind("pc: out of memory: ", 0), 0u) << said;
    EXPECT_NE(said.find("ulimit -v"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

}  // namespace
}  // namespace host

// The host stack as the launcher builds it, with the machine handed down it:
// the layers that watch the machine see it from its start, on its own clock.
#include "host/launch/host_stack.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/headless/headless_host.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace host {
namespace {

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Stack : public ::testing::Test {
protected:
    void SetUp() override {
        folder = ::testing::TempDir() + "stack-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string folder;
    HeadlessHost headless;
    ProgramInfo info{"stack_test", "Stack test", "the host stack"};
};

// Mode 13h, a port written, half a second's frames, a port written again.
void write_ports_half_a_second_apart() {
    dos::REGS regs;
    regs.ax = 0x0013;
    dos::int86(0x10, regs);
    dos::outp(0x3C8, 7);
    dos::delay(500);
    dos::outp(0x3C8, 9);
}

TEST_F(Stack, TheTraceFileAndTheStateDumpSeeTheSameEventsAtTheMachinesTime) {
    // Unpaced, the machine keeps time the host underneath never sees: every
    // layer must read the machine's.
    ProgramOptions options;
    options.trace = folder + "/trace.txt";
    options.dump_frames = FrameList{{1}, 0};
    options.dump_folder = folder + "/dump";
    HostStack stack(headless, options, info);
    std::string why;
    ASSERT_TRUE(stack.open(why)) << why;
    {
        pc::Machine machine(stack.top(), pc::MachineOptions{.paced = false});
        write_ports_half_a_second_apart();
        stack.finish();
    }
    EXPECT_TRUE(stack.report());
    const std::string traced = read_text(options.trace);
    EXPECT_NE(traced.find("0.000000000 out 03C8 07\n"), std::string::npos) << traced;
    EXPECT_NE(traced.find("0.500000000 out 03C8 09\n"), std::string::npos) << traced;
    const std::string dumped = read_text(options.dump_folder + "/frame-000001/trace.txt");
    EXPECT_NE(dumped.find("out 03C8 07"), std::string::npos) << dumped;
}

TEST_F(Stack, SecondsAreCountedOnTheMachinesClock) {
    ProgramOptions options;
    options.run.seconds_ns = 1'000'000'000;
    HostStack stack(headless, options, info);
    std::string why;
    ASSERT_TRUE(stack.open(why)) << why;
    pc::Machine machine(stack.top(), pc::MachineOptions{.paced = false});
    int delays = 0;
    try {
        for (; delays < 100; ++delays) dos::delay(100);
    } catch (const pc::MachineStopped& stop) {
        EXPECT_EQ(stop.status(), 0) << stop.what();
    }
    EXPECT_EQ(delays, 9) << "the tenth stopped as it reached one second";
}

}  // namespace
}  // namespace host

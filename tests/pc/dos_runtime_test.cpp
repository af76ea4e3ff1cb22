/*
 * Runs the runtime calls of a 16-bit program on a headless machine and compares their results with
 * what the host recorded: clock, frames, printed text, title, mode changes and diagnostics. The
 * dos:: calls take no machine argument, so a machine has to be installed before a test makes calls
 * that reach it. Most tests get one from the shared fixture; the lifetime, deadline and file name
 * tests build a host first and then a machine on it. A machine that must stop the program throws
 * MachineStopped, which the tests catch to read its cause.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <filesystem>

#include "pc/dos.h"
#include "pc/dos_files.h"
#include "pc/input_status.h"
#include "tests/support/headless_machine.h"
#include "tests/support/pcx_files.h"

namespace {

namespace fs = std::filesystem;

class Runtime : public testing_support::HeadlessMachine {};

TEST_F(Runtime, RandGivesFifteenBitsAndRepeatsForASeed) {
    dos::srand(7);
    std::vector<int16_t> first;
    for (int i = 0; i < 1000; ++i) {
        const int16_t v = dos::rand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
        first.push_back(v);
    }
    dos::srand(7);
    for (int16_t v : first) ASSERT_EQ(dos::rand(), v);
    dos::srand(8);
    EXPECT_NE(dos::rand(), first[0]);
}

TEST_F(Runtime, DelayRunsOnTheVirtualClockAndPresentsEachRefresh) {
    dos::REGS r;
    r.ax = 0x13;
    dos::int86(0x10, r);
    const uint64_t start = host.virtual_clock().now_ns();
    const uint64_t frames = host.frames_presented();
    dos::delay(100);
    EXPECT_EQ(host.virtual_clock().now_ns() - start, 100'000'000u);
    // 100 ms × 70.086 Hz is 7.009, so the seventh refresh, at about 99.88 ms, only just falls
    // inside the delay.
    EXPECT_EQ(host.frames_presented() - frames, 7u);  // 100 ms at 70.086 Hz, from time 0
    dos::delay(0);
    EXPECT_EQ(host.virtual_clock().now_ns() - start, 100'000'000u);
}

TEST_F(Runtime, CalendarTimeFollowsTheClock) {
    const int32_t t0 = dos::time();
    // Two and a half seconds add only 2, as time() counts whole seconds; the result holds while
    // the start lies in the first half of a second.
    host.virtual_clock().advance(2'500'000'000);
    EXPECT_EQ(dos::time(), t0 + 2);
}

TEST_F(Runtime, PrintGoesToStandardOutput) {
    dos::printf("%s %d\n", "frame", 42);
    EXPECT_EQ(host.stdout_text(), "frame 42\n");
    EXPECT_EQ(dos::printf("%s", ""), 0);
    EXPECT_EQ(dos::printf("."), 1);
    EXPECT_EQ(host.stdout_text(), "frame 42\n.");
}

// A file that could not be opened is a null stream: every call on it fails as
// the runtime's do, and nothing is read.
TEST_F(Runtime, FileCallsOnANullStreamFail) {
    EXPECT_EQ(dos::fopen(nullptr, "rb"), nullptr);
    EXPECT_EQ(dos::fopen("classifi.pcx", nullptr), nullptr);
    // Filled beforehand so that the last check can tell that a failed read left the buffer alone.
    uint8_t buf[4] = {1, 2, 3, 4};
    EXPECT_EQ(dos::fread(buf, 1, 4, nullptr), 0);
    EXPECT_EQ(dos::fread(dos::far_ptr<uint8_t>(0x1000, 0), 1, 4, nullptr), 0);
    EXPECT_EQ(dos::fgetc(nullptr), EOF);
    EXPECT_EQ(dos::fseek(nullptr, 0, SEEK_SET), -1);
    EXPECT_EQ(dos::ftell(nullptr), -1);
    EXPECT_EQ(dos::fclose(nullptr), EOF);
    EXPECT_EQ(buf[0], 1);
}

TEST_F(Runtime, TitleReachesTheHost) {
    dos::set_title("Gallery - 3/8 Fire");
    EXPECT_EQ(host.title(), "Gallery - 3/8 Fire");
    EXPECT_EQ(host.stdout_text(), "");
}

TEST_F(Runtime, ModeSetClearsTheFrameAndReachesTheHost) {
    dos::far_ptr<uint8_t> frame = dos::video_frame();
    // A non-zero byte put there before the mode set makes the clearing visible through the same
    // pointer.
    frame[100] = 9;
    dos::REGS r;
    r.ax = 0x13;
    dos::int86(0x10, r);
    EXPECT_EQ(frame[100], 0);
    EXPECT_EQ(machine->mode(), pc::VideoMode::Graphics);
    r.ax = 0x03;
    dos::int86(0x10, r);
    EXPECT_EQ(host.mode_changes(), (std::vector{pc::VideoMode::Graphics, pc::VideoMode::Text}));
}

TEST_F(Runtime, AModeTheHostCannotShowStopsTheProgramWithItsStatus) {
    host.fail_mode_changes("no display available (DISPLAY is not set)");
    dos::REGS r;
    r.ax = 0x13;
    try {
        dos::int86(0x10, r);
        // Reached only if the call returns; the refusal has to leave int86 as an exception.
        FAIL() << "the program went on";
    } catch (const pc::MachineStopped& stop) {
        EXPECT_EQ(stop.cause(), pc::MachineStopped::Cause::NoDisplay);
    }
    EXPECT_EQ(host.diagnostics(),
              "pc: cannot show mode 13h: no display available (DISPLAY is not set)\n");
    // A refused change leaves no trace: the machine keeps its text mode and the host records no
    // mode change.
    EXPECT_EQ(machine->mode(), pc::VideoMode::Text);
    EXPECT_TRUE(host.mode_changes().empty());
}

TEST(MachineLifetime, OneMachineIsInstalledWhileItLives) {
    EXPECT_FALSE(pc::Machine::installed());
    {
        host::HeadlessHost host;
        pc::Machine machine(host);
        EXPECT_TRUE(pc::Machine::installed());
        EXPECT_EQ(&pc::Machine::current(), &machine);
    }
    EXPECT_FALSE(pc::Machine::installed());
}

TEST(MachineDeadline, AProgramThatNeverEndsIsStoppedAtItsDeadline) {
    host::HeadlessHost host;
    pc::Machine machine(host, pc::MachineOptions{.deadline_ns = 1'000'000'000});
    uint64_t frames = 0;
    try {
        // Nothing in the loop ends it, so the only way out is the exception thrown from one of the
        // two calls.
        for (;;) {
            (void)dos::kbhit();
            (void)dos::inp(0x60);
            // Counts completed passes, one to a refresh. The 70th refresh comes at about 998.8 ms;
            // the 71st would come at about 1013 ms, past the deadline, so that pass throws before
            // it is counted.
            ++frames;
        }
    } catch (const pc::MachineStopped& stop) {
        EXPECT_EQ(stop.cause(), pc::MachineStopped::Cause::Deadline);
    }
    EXPECT_EQ(frames, 70u);  // refreshes 1..70 fit in the first machine second
    EXPECT_NE(host.diagnostics().find("deadline of 1000 ms"), std::string::npos);
}

class DosNames : public ::testing::Test {
protected:
    // The mixed-case name is what the lookups must find, and the seven bytes of "picture" are what
    // the far read below counts on.
    void SetUp() override { std::ofstream(dir / "Classifi.PCX") << "picture"; }
    testing_support::ScratchDir scratch;
    // Bound to the path inside scratch, so it must stay declared after scratch: members are
    // initialised in that order.
    const fs::path& dir = scratch.path();
};

TEST_F(DosNames, NamesMatchIgnoringCaseInTheSameFolder) {
    const std::string folder = dir.string();
    EXPECT_EQ(pc::resolve_dos_name(folder + "/classifi.pcx"), folder + "/Classifi.PCX");
    EXPECT_EQ(pc::resolve_dos_name(folder + "/CLASSIFI.PCX"), folder + "/Classifi.PCX");
    EXPECT_EQ(pc::resolve_dos_name(folder + "/Classifi.PCX"), folder + "/Classifi.PCX");
    // With no match the name comes back unchanged, so a later open fails on the name the program
    // gave.
    EXPECT_EQ(pc::resolve_dos_name(folder + "/other.pcx"), folder + "/other.pcx");
    // Only the last component is matched.
    EXPECT_EQ(pc::resolve_dos_name(folder + "X/classifi.pcx"), folder + "X/classifi.pcx");

    host::HeadlessHost host;
    pc::Machine machine(host);
    dos::FILE* f = dos::fopen((folder + "/CLASSIFI.pcx").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    dos::fclose(f);
    EXPECT_EQ(dos::fopen((folder + "/missing.pcx").c_str(), "rb"), nullptr);
}

TEST_F(DosNames, FarReadsWrapInsideTheSegment) {
    host::HeadlessHost host;
    pc::Machine machine(host);
    dos::FILE* f = dos::fopen((dir / "Classifi.PCX").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // Each block fills a whole 64 KiB segment, and the exact addresses are asserted because the
    // checks below use segments 2000h and 3000h directly.
    ASSERT_EQ(dos::farmalloc(0x10000), dos::far_ptr<uint8_t>(0x1000, 0));
    ASSERT_EQ(dos::farmalloc(0x10000), dos::far_ptr<uint8_t>(0x2000, 0));
    ASSERT_EQ(dos::farmalloc(0x10000), dos::far_ptr<uint8_t>(0x3000, 0));
    // Three bytes fit before the offset wraps: "pic" goes to FFFDh..FFFFh and "ture" to
    // 0000h..0003h of the same segment. Without the wrap the 't' would land at linear address
    // 30000h, the start of the next block.
    const dos::far_ptr<uint8_t> p(0x2000, 0xFFFD);
    EXPECT_EQ(dos::fread(p, 1, 100, f), 7);  // "picture": a short read gives what there is
    dos::fclose(f);
    EXPECT_EQ(p[0], 'p');
    EXPECT_EQ(p[2], 'c');
    EXPECT_EQ(dos::far_ptr<uint8_t>(0x2000, 0)[0], 't');
    EXPECT_EQ(dos::far_ptr<uint8_t>(0x2000, 3)[0], 'e');
    EXPECT_EQ(machine.memory().data()[0x30000], 0);  // the next segment is untouched
}

}  // namespace

// State dumps read back and compared with what the machine held when the
// frame was presented: the buffers byte for byte, the palette value for value,
// the heap's blocks with their names, the last trace lines with their refresh.
#include "host/capture/state_dump_host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "host/headless/headless_host.h"
#include "pc/dos.h"
#include "pc/input_status.h"
#include "pc/machine.h"
#include "tests/support/png_reader.h"

namespace host {
namespace {

using testing_support::PngFile;
using testing_support::read_png;

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class StateDump : public ::testing::Test {
protected:
    void SetUp() override {
        folder = ::testing::TempDir() + "state-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string folder;
    HeadlessHost headless;
};

TEST_F(StateDump, TheListedFrameCarriesTheBuffersPaletteHeapAndTrace) {
    std::string why;
    FrameList frames;
    ASSERT_TRUE(parse_frame_list("2", frames, why)) << why;
    StateDumpHost dumping(headless, frames, folder);
    std::vector<uint8_t> buffer_at_2(64000), screen_at_2(64000);
    std::array<pc::DacColor, 256> dac_at_2{};
    {
        pc::Machine machine(dumping);
        dos::REGS regs;
        regs.ax = 0x0013;
        dos::int86(0x10, regs);
        const pc::far_ptr<uint8_t> buffer = dos::farmalloc(64000 + 640);
        dos::name_block(buffer, "virtualscreen");
        const pc::far_ptr<uint8_t> small = dos::farmalloc(100);  // not screen-sized: listed only
        ASSERT_TRUE(buffer && small);
        for (int frame = 1; frame <= 3; ++frame) {
            for (uint32_t i = 0; i < 64000; ++i) {
                buffer[uint16_t(i)] = uint8_t(i * 7 + uint32_t(frame));
                dos::video_frame()[uint16_t(i)] = uint8_t(i / 320 + uint32_t(frame));
            }
            dos::outp(0x3C8, uint8_t(frame));
            for (int c = 0; c < 3; ++c) dos::outp(0x3C9, uint8_t(10 * frame + c));
            if (frame == 2) {
                pc::far_read(buffer_at_2.data(), buffer, 64000);
                pc::far_read(screen_at_2.data(), dos::video_frame(), 64000);
                dac_at_2 = machine.dac().entries();
            }
            machine.present();
            dos::outp(0x80, uint8_t(frame));  // an unknown port: traced after the frame
            headless.virtual_clock().advance(20'000'000);
        }
        ASSERT_TRUE(dumping.finish(why)) << why;
    }
    const std::string at = folder + "/frame-000002/";
    ASSERT_FALSE(std::filesystem::exists(folder + "/frame-000001"));
    ASSERT_FALSE(std::filesystem::exists(folder + "/frame-000003"));

    for (const auto& [file, expected] :
         {std::pair{"screen.png", &screen_at_2}, std::pair{"virtualscreen.png", &buffer_at_2}}) {
        const PngFile png = read_png(at + file);
        EXPECT_EQ(png.error, "");
        EXPECT_EQ(png.width, 320u);
        EXPECT_EQ(png.height, 200u);
        EXPECT_TRUE(png.pixels == *expected) << file;
        ASSERT_EQ(png.palette.size(), 256u) << file;
        EXPECT_EQ(png.palette[2].red, pc::expand_6_to_8(20)) << file;
        EXPECT_EQ(png.palette[2].blue, pc::expand_6_to_8(22)) << file;
        EXPECT_EQ(png.phys_x * 5, png.phys_y * 6) << file << ": pixels 5 wide for 6 high";
    }
    const std::string dac = read_text(at + "dac.txt");
    EXPECT_NE(dac.find("mask FF\n"), std::string::npos);
    char line[32];
    for (int i : {0, 2, 3, 255}) {
        const pc::DacColor c = dac_at_2[size_t(i)];
        std::snprintf(line, sizeof line, "\n%3d %2u %2u %2u\n", i, c.r, c.g, c.b);
        EXPECT_NE(dac.find(line), std::string::npos) << line;
    }
    const std::string heap = read_text(at + "heap.txt");
    EXPECT_NE(heap.find("1000 64640 virtualscreen\n"), std::string::npos) << heap;
    EXPECT_NE(heap.find("2000 100 -\n"), std::string::npos) << heap;
    EXPECT_NE(heap.find("3000 free\n"), std::string::npos) << heap;
    EXPECT_FALSE(std::filesystem::exists(at + "block-2000.png"));
    // Frame 2 is drawn 20 ms in, in refresh 1; its palette writes are the last
    // lines, frame 1's before them.
    const std::string trace = read_text(at + "trace.txt");
    EXPECT_NE(trace.find("refresh 0  0.000000000 out 0080 01\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("refresh 1  0.020000000 out 03C8 02\n"), std::string::npos) << trace;
    EXPECT_EQ(trace.find(" out 0080 02\n"), std::string::npos) << "nothing after frame 2";
    const PngFile grid = read_png(at + "palette.png");
    EXPECT_EQ(grid.error, "");
    EXPECT_EQ(grid.width, 256u);
    EXPECT_EQ(grid.height, 256u);
    EXPECT_NE(read_text(at + "machine.txt").find("frames 2\n"), std::string::npos);
    // The palette at refreshes 0 and 1: register 2 set only at the second.
    const PngFile history = testing_support::read_png_rgb(at + "palette-history.png");
    ASSERT_EQ(history.error, "");
    ASSERT_EQ(history.width, 2u);
    ASSERT_EQ(history.height, 256u);
    const auto red_at = [&](uint32_t x, uint32_t y) { return history.pixels[(y * 2 + x) * 3]; };
    EXPECT_EQ(red_at(0, 1), pc::expand_6_to_8(10));
    EXPECT_EQ(red_at(0, 2), 0);
    EXPECT_EQ(red_at(1, 2), pc::expand_6_to_8(20));
}

// What makes the sound at the frame: the FM card's registers as written (and
// register 4 without the flag reset that followed), its timers and status;
// the speaker's timer channel and port 61h, and the tone they make.
TEST_F(StateDump, TheFmCardsRegistersAndTheSpeakerAreWrittenAsTheyStood) {
    std::string why;
    FrameList frames;
    ASSERT_TRUE(parse_frame_list("1", frames, why)) << why;
    StateDumpHost dumping(headless, frames, folder);
    {
        pc::Machine machine(dumping);
        dos::REGS regs;
        regs.ax = 0x0013;
        dos::int86(0x10, regs);
        const auto fm = [](uint8_t reg, uint8_t value) {
            dos::outp(0x388, reg);
            dos::outp(0x389, value);
        };
        fm(0xA0, 0x59);
        fm(0xB0, 0x31);
        fm(0x02, 0xFF);  // timer 1 one step from overflowing, started; timer 2 masked
        fm(0x04, 0x21);
        fm(0x04, 0x80);  // the flags cleared: register 4 keeps 21h
        fm(0xF5, 0x07);
        dos::outp(0x43, 0xB6);  // channel 2, mode 3, 2712: 440 Hz
        dos::outp(0x42, 0x98);
        dos::outp(0x42, 0x0A);
        dos::outp(0x61, 3);
        headless.virtual_clock().advance(1'000'000);  // timer 1 has overflowed since
        machine.present();
    }
    ASSERT_TRUE(dumping.finish(why)) << why;
    const std::string at = folder + "/frame-000001/";
    const std::string fm = read_text(at + "fm.txt");
    for (const char* line :
         {"\nindex F5\n", "\nstatus C6\n",
          "\ntimer1 count FF period 80 us running unmasked next_overflow 0.001040000\n",
          "\ntimer2 count 00 period 81920 us stopped masked\n", "\n00: 00 00 FF 00 21 00 ",
          "\nA0: 59 ", "\nB0: 31 ", "\nF0: 00 00 00 00 00 07 00 00 00 00 00 00 00 00 00 00\n"})
        EXPECT_NE(fm.find(line), std::string::npos) << line << " in\n" << fm;
    const std::string machine = read_text(at + "machine.txt");
    for (const char* line : {"\npit2 mode 3 count 2712\n", "\nport61 03 gate on data on\n",
                             "\nspeaker tone 439.96 Hz\n"})
        EXPECT_NE(machine.find(line), std::string::npos) << line << " in\n" << machine;
}

TEST_F(StateDump, AFolderThatCannotBeMadeIsNamed) {
    std::string why;
    StateDumpHost dumping(headless, FrameList{{1}, 0}, "/proc/no-such/dump");
    {
        pc::Machine machine(dumping);
        dos::REGS regs;
        regs.ax = 0x0013;
        dos::int86(0x10, regs);
        machine.present();
    }
    EXPECT_FALSE(dumping.finish(why));
    EXPECT_NE(why.find("/proc/no-such/dump"), std::string::npos) << why;
}

// What FrameList's own test (tests/capture) leaves: spaces, the end of a
// list, and a long bad word.
TEST(FrameListText, SpacesTheEndOfAListAndALongMistake) {
    FrameList list;
    std::string why;
    ASSERT_TRUE(parse_frame_list(" 200 , 1,1", list, why)) << why;
    EXPECT_EQ(list.frames, (std::vector<uint64_t>{1, 200}));
    EXPECT_TRUE(list.done_after(200));
    EXPECT_FALSE(list.done_after(199));
    ASSERT_TRUE(parse_frame_list("every 5", list, why));
    EXPECT_FALSE(list.wants(0));
    EXPECT_FALSE(list.done_after(1000));
    for (const char* bad : {"-5", "1,x", "99999999999999999999999", "every -1"})
        EXPECT_FALSE(parse_frame_list(bad, list, why)) << bad;
    // A long bad word is quoted in part, not whole.
    EXPECT_FALSE(parse_frame_list(std::string(100000, 'x'), list, why));
    EXPECT_LT(why.size(), 200u);
}

}  // namespace
}  // namespace host

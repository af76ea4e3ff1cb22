// Shots: which presented frames become files, and that each file is the frame
// itself: its indexes, the DAC's colours as the palette, the 5:6 pixel shape.
#include "host/capture/shots_host.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "tests/support/png_reader.h"

namespace host {
namespace {

// Each accepted text is judged by asking wants() about frames 1 to 12, so the table states which
// frames are chosen and not how the list stores them. Each refused text must also give a reason.
TEST(FrameList, ReadsNumbersOrEveryN) {
    const struct {
        const char* text;
        bool ok;
        std::vector<uint64_t> wanted;  // of frames 1..12
    } cases[] = {
        {"1,5,3", true, {1, 3, 5}},
        {"12,12", true, {12}},
        {"every 4", true, {4, 8, 12}},
        {"every 1", true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"0", false, {}},
        {"1,,2", false, {}},
        {"1,2,", false, {}},
        {"every 0", false, {}},
        {"every", false, {}},
        {"1000000001", false, {}},
        {"x", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        FrameList list;
        std::string why;
        EXPECT_EQ(parse_frame_list(c.text, list, why), c.ok) << c.text << ": " << why;
        if (!c.ok) {
            EXPECT_NE(why.find("expected frame numbers"), std::string::npos) << why;
            // Nothing is asked of the list after a refusal; only the reason matters.
            continue;
        }
        // Numbers are asked in rising order and once each, so "1,5,3" comes out as 1, 3, 5 and
        // "12,12" as a single 12.
        std::vector<uint64_t> wanted;
        for (uint64_t n = 1; n <= 12; ++n)
            if (list.wants(n)) wanted.push_back(n);
        EXPECT_EQ(wanted, c.wanted) << c.text;
    }
    std::string many;
    // 10001 numbers, one past the limit.
    for (int n = 1; n <= 10001; ++n) many += std::to_string(n) + ",";
    // The last comma has to go: a trailing comma is refused too, as "1,2," is above, and the
    // reason checked below would then be the wrong one.
    many.pop_back();
    FrameList list;
    std::string why;
    EXPECT_FALSE(parse_frame_list(many, list, why));
    EXPECT_NE(why.find("at most 10000"), std::string::npos) << why;
}

TEST(Shots, TheChosenFramesAreWrittenAsIndexedPngsOfTheFrame) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::string folder = testing::TempDir() + "shots_" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    HeadlessHost host;
    FrameList list;
    std::string why;
    ASSERT_TRUE(parse_frame_list("2,4", list, why));
    ShotsHost shots(host, list, folder);
    {
        pc::Machine machine(shots);
        dos::REGS r{};
        r.ax = 0x13;
        dos::int86(0x10, r);
        // Port 3C8h picks the palette entry; the three writes to 3C9h then set its red, green and
        // blue, 0 to 63 each.
        dos::outp(0x3C8, 7);  // colour 7: a colour of our own
        for (const uint8_t v : {63, 1, 32}) dos::outp(0x3C9, v);
        for (uint16_t n = 1; n <= 5; ++n) {
            // Nothing clears the screen between frames, so each adds one pixel to the last and the
            // picture tells which frame was saved.
            dos::video_frame()[n] = 7;  // frame n has pixels 1..n set
            dos::inp(0x60);             // presented
        }
    }
    EXPECT_TRUE(shots.ok(why)) << why;
    // Counts frames, not files: each of the two leaves a picture and a sound text.
    EXPECT_EQ(shots.shots_written(), 2u);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // A directory is listed in no particular order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"frame-000002-sound.txt", "frame-000002.png",
                                               "frame-000004-sound.txt", "frame-000004.png"}));

    const testing_support::PngFile png = testing_support::read_png(folder + "/frame-000004.png");
    EXPECT_EQ(png.error, "");
    EXPECT_EQ(png.width, 320u);
    EXPECT_EQ(png.height, 200u);
    EXPECT_TRUE(png.indexed);
    ASSERT_EQ(png.palette.size(), 256u);
    EXPECT_EQ(png.palette[7].red, 255);
    // 1 widens to 1 << 2 | 1 >> 4 = 4, and 32 to 128 | 2 = 130.
    EXPECT_EQ(png.palette[7].green, 4);  // 6 bits widened as the window shows them
    EXPECT_EQ(png.palette[7].blue, 130);
    EXPECT_EQ(png.phys_x * 5, png.phys_y * 6);  // 6 per unit across, 5 down: 5:6 pixels
    ASSERT_EQ(png.pixels.size(), 64000u);
    std::vector<uint8_t> expected(pc::kScreenBytes, 0);
    // Offset 0 is never drawn, so it stays 0.
    for (int n = 1; n <= 4; ++n) expected[size_t(n)] = 7;
    EXPECT_TRUE(png.pixels == expected);

    // A folder that cannot take them: said once, shots stop.
    ShotsHost nowhere(host, list, folder + "/missing");
    {
        pc::Machine machine(nowhere);
        dos::REGS r{};
        r.ax = 0x13;
        dos::int86(0x10, r);
        for (uint16_t n = 1; n <= 5; ++n) {
            dos::video_frame()[n] = 7;
            dos::inp(0x60);
        }
    }
    EXPECT_FALSE(nowhere.ok(why));
    // Frame 2 is the first one listed, so its file is the one the reason must name, though frame 4
    // was due as well.
    EXPECT_NE(why.find("frame-000002.png"), std::string::npos) << why;
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace host

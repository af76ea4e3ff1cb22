// The text screen through the capture paths: shots, state dumps and
// recordings take it while the machine is in text mode, as they take mode 13h,
// and the recordings' 320 × 200 reduction keeps thin strokes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/capture/recording_host.h"
#include "host/capture/shots_host.h"
#include "host/capture/state_dump_host.h"
#include "pc/text_reduction.h"
#include "host/headless/headless_host.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "tests/capture/gif_decoder.h"
#include "tests/support/png_reader.h"

namespace host {
namespace {

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);) lines.push_back(line);
    return lines;
}

class TextCapture : public ::testing::Test {
protected:
    void SetUp() override {
        folder = ::testing::TempDir() + "text-capture-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Frame 1: two lines of text, one with a character past ASCII in colour;
    // frame 2: the same screen in mode 13h with one pixel set. The text
    // screen as the machine drew frame 1 is kept in `text_seen`.
    void run(pc::Host& host) {
        pc::Machine machine(host);
        dos::puts("Hello, text");
        dos::REGS r{};
        r.ax = 0x09B0;  // character B0h (a light shade) with attribute 1Eh, once
        r.bx = 0x001E;
        r.cx = 1;
        dos::int86(0x10, r);
        machine.present();
        text_seen.assign(pc::kTextScreenWidth * pc::kTextScreenHeight, 0);
        machine.render_text_screen(*reinterpret_cast<pc::TextScreenPixels*>(text_seen.data()));
        headless.virtual_clock().advance(30'000'000);
        r = {};
        r.ax = 0x13;
        dos::int86(0x10, r);
        dos::video_frame()[5] = 9;
        machine.present();
        headless.virtual_clock().advance(30'000'000);
    }

    std::string folder;
    HeadlessHost headless;
    std::vector<uint8_t> text_seen;
};

TEST_F(TextCapture, ShotsTakeTheTextScreenAt720x400And4x3ThenTheFrame) {
    FrameList list;
    std::string why;
    ASSERT_TRUE(parse_frame_list("1,2", list, why));
    ShotsHost shots(headless, list, folder);
    run(shots);
    ASSERT_TRUE(shots.ok(why)) << why;
    const auto text = testing_support::read_png(folder + "/frame-000001.png");
    ASSERT_EQ(text.error, "");
    EXPECT_EQ(text.width, 720u);
    EXPECT_EQ(text.height, 400u);
    EXPECT_TRUE(text.indexed);
    // 720 pixels 20 wide for 400 pixels 27 high: 4:3.
    EXPECT_EQ(720u * text.phys_y * 3, 400u * text.phys_x * 4);
    EXPECT_TRUE(text.pixels == text_seen);
    ASSERT_GE(text.palette.size(), 16u);
    EXPECT_EQ(text.palette[14].red, 255);  // yellow, the power-on palette's
    EXPECT_EQ(text.palette[14].blue, 85);
    const auto frame = testing_support::read_png(folder + "/frame-000002.png");
    EXPECT_EQ(frame.width, 320u);
    EXPECT_EQ(frame.phys_x * 5, frame.phys_y * 6);
}

TEST_F(TextCapture, DumpsInTextModeHoldTheRowsAttributesAndPicture) {
    FrameList list;
    std::string why;
    ASSERT_TRUE(parse_frame_list("1,2", list, why));
    StateDumpHost dumping(headless, list, folder);
    run(dumping);
    ASSERT_TRUE(dumping.finish(why)) << why;
    const std::vector<std::string> lines = lines_of(read_text(folder + "/frame-000001/text.txt"));
    ASSERT_EQ(lines.size(), 52u);  // a comment, 25 rows, a comment, 25 rows of attributes
    EXPECT_EQ(lines[1], "Hello, text");
    EXPECT_EQ(lines[2], "\u2591");  // B0h through code page 437
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[27].substr(0, 4), "0707");
    EXPECT_EQ(lines[28].substr(0, 4), "1E07");  // the shade's own attribute, then the rest
    EXPECT_EQ(lines[28].size(), 160u);
    const auto png = testing_support::read_png(folder + "/frame-000001/text.png");
    EXPECT_EQ(png.error, "");
    EXPECT_TRUE(png.pixels == text_seen);
    // In mode 13h there is no text screen to show: none is written.
    EXPECT_TRUE(std::filesystem::exists(folder + "/frame-000002/screen.png"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/frame-000002/text.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/frame-000002/text.png"));
}

TEST_F(TextCapture, ARecordingSpanningBothModesHoldsTheReducedTextThenTheFrame) {
    RecordingHost recording(headless);
    std::string why;
    ASSERT_TRUE(recording.start(folder + "/both.gif", why)) << why;
    run(recording);
    ASSERT_TRUE(recording.stop(why)) << why;
    std::vector<test::ShownFrame> frames;
    ASSERT_TRUE(test::decode_gif(folder + "/both.gif", frames, why)) << why;
    ASSERT_EQ(frames.size(), 2u);
    std::vector<uint8_t> reduced(pc::kScreenBytes);
    pc::reduce_text_screen(text_seen.data(), reduced.data());
    EXPECT_TRUE(std::equal(reduced.begin(), reduced.end(), frames[0].pixels.begin()));
    EXPECT_EQ(frames[1].pixels[5], 9);
}

TEST(TextReduction, EachPixelShowsTheRarerColourItCovers) {
    // What the text screen holds under picture pixel (0, 0) (columns 0-1,
    // rows 0-1) and (1, 0) (columns 2-3), in the first cell.
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> lit;  // text screen pixels set to 15
        uint8_t at_0, at_1;                    // picture pixels (0, 0) and (1, 0)
    } cases[] = {
        {"nothing lit", {}, 0, 0},
        {"a one-pixel column", {{1, 0}, {1, 1}}, 15, 0},
        {"a single dot", {{3, 1}}, 0, 15},
        {"a half-lit box", {{0, 1}, {1, 1}}, 15, 0},
        {"mostly lit: the foreground still", {{1, 0}, {0, 1}, {1, 1}}, 15, 0},
        {"a lit corner: the cell's background is lit, the dark wins",
         {{0, 0}, {2, 0}, {3, 0}, {2, 1}, {3, 1}},
         0,
         15},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> text(size_t{pc::kTextScreenWidth} * pc::kTextScreenHeight, 0);
        for (const auto& [x, y] : c.lit) text[size_t(y) * pc::kTextScreenWidth + size_t(x)] = 15;
        std::vector<uint8_t> out(pc::kScreenBytes, 0xAA);
        pc::reduce_text_screen(text.data(), out.data());
        EXPECT_EQ(out[0], c.at_0) << c.what;
        EXPECT_EQ(out[1], c.at_1) << c.what;
        EXPECT_EQ(std::count(out.begin(), out.end(), 0xAA), 0) << c.what;
    }
    // The last column and row of the text screen land in the picture's last.
    std::vector<uint8_t> text(size_t{pc::kTextScreenWidth} * pc::kTextScreenHeight, 0);
    text.back() = 4;
    std::vector<uint8_t> out(pc::kScreenBytes, 0);
    pc::reduce_text_screen(text.data(), out.data());
    EXPECT_EQ(out.back(), 4);
}

}  // namespace
}  // namespace host

// The text screen through the capture paths: shots, state dumps and
// recordings take it while the machine is in text mode, as they take mode 13h,
// and the recordings' 320 × 200 reduction keeps thin strokes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/capture/recording_host.h"
#include "host/capture/shots_host.h"
#include "host/capture/state_dump_host.h"
#include "host/headless/headless_host.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/text_reduction.h"
#include "pc/video_bios.h"
#include "tests/capture/apng_reader.h"
#include "tests/capture/gif_decoder.h"
#include "tests/capture/video_decoder.h"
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
    // Each format's frames read back as RGB: the text screen reduced to
    // 320 × 200 in its colours, then the frame of mode 13h. The lossless
    // ones give both back exactly; the MP4, scaled to its size, the same
    // picture within a little (H.264's colours at half resolution).
    const struct {
        const char* name;
        int width, height;
        int tolerance;  // per channel, at the centre of each 320 × 200 pixel
    } formats[] = {
        {"both.gif", 320, 200, 0},
        {"both.png", 320, 200, 0},
        {"both.mkv", 320, 200, 0},
        {"both.mp4", 640, 480, 72},  // the yellow on blue bleeds at half resolution
    };
    for (const auto& f : formats) {
        RecordingHost recording(headless, VideoSize{640, 480});
        std::string why;
        const std::string path = folder + "/" + f.name;
        ASSERT_TRUE(recording.start(path, why)) << f.name << ": " << why;
        run(recording);
        ASSERT_TRUE(recording.stop(why)) << f.name << ": " << why;
        std::vector<std::vector<uint8_t>> frames;  // RGB, f.width × f.height
        int width = 0, height = 0;
        if (std::string(f.name).ends_with(".gif")) {
            std::vector<test::ShownFrame> shown;
            ASSERT_TRUE(test::decode_gif(path, shown, why)) << why;
            for (const auto& g : shown) {
                std::vector<uint8_t> rgb(pc::kScreenBytes * 3);
                for (size_t i = 0; i < pc::kScreenBytes; ++i)
                    for (size_t c = 0; c < 3; ++c)
                        rgb[i * 3 + c] = g.colours[size_t(g.pixels[i]) * 3 + c];
                frames.push_back(rgb);
            }
            width = 320, height = 200;
        } else if (std::string(f.name).ends_with(".png")) {
            testing_support::Apng apng;
            ASSERT_TRUE(testing_support::read_apng(path, apng, why)) << why;
            for (const auto& a : apng.frames) frames.push_back(a.canvas);
            width = apng.width, height = apng.height;
        } else {
            testing_support::VideoStream stream;
            ASSERT_TRUE(testing_support::decode_video(
                path, stream,
                [&](const testing_support::DecodedFrame& d) { frames.push_back(d.rgb); }, why))
                << why;
            width = stream.width, height = stream.height;
        }
        ASSERT_EQ(std::make_pair(width, height), std::make_pair(f.width, f.height)) << f.name;
        ASSERT_EQ(frames.size(), 2u) << f.name;
        std::vector<uint8_t> reduced(pc::kScreenBytes);
        pc::reduce_text_screen(text_seen.data(), reduced.data());
        const auto palette = pc::power_on_palette();
        int worst = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                const int vx = (2 * x + 1) * width / 640, vy = (2 * y + 1) * height / 400;
                const uint8_t* got = &frames[0][(size_t(vy) * size_t(width) + size_t(vx)) * 3];
                const pc::DacColor want = palette[reduced[size_t(y) * 320 + size_t(x)]];
                const int channels[3] = {pc::expand_6_to_8(want.r), pc::expand_6_to_8(want.g),
                                         pc::expand_6_to_8(want.b)};
                for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(got[c] - channels[c]));
            }
        EXPECT_LE(worst, f.tolerance) << f.name << ": the text screen, reduced";
        // The frame of mode 13h after it: black but for pixel 5, colour 9 (light blue).
        const uint8_t* lit =
            &frames[1][(size_t(height / 400) * size_t(width) + size_t((11 * width) / 640)) * 3];
        EXPECT_GT(lit[2], 128) << f.name << ": the frame of mode 13h after it";
        std::filesystem::remove(path);
    }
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

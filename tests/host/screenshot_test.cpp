/*
 * Saves frames into a temporary folder of each test's own and reads the PNG files back, comparing
 * them with the bytes handed in. Each save leaves two pictures, the exact 320 by 200 frame and a
 * copy enlarged to 4:3, and returns the path of the first. Failure is an empty path with the
 * reason in the error string.
 */
#include "host/sdl2/screenshot.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/support/png_reader.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using testing_support::PngFile;
using testing_support::read_png;
using testing_support::read_png_rgb;

class Screenshot : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "screenshot-test-XXXXXX").string();
        // mkdtemp writes the name it chose over the X's, so it needs the string's own buffer, and
        // folder_ is set only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

TEST_F(Screenshot, WritesTheExactFrameUnderTheFirstFreeNameAndNeverOverwrites) {
    std::vector<uint8_t> rgb(320 * 200 * 3);
    // 960 is the bytes in a row. Without i / 960 each row would start 64 higher than the last and
    // repeat every fourth row; with it the step is 65, so no two of the 200 rows are alike and a
    // misplaced row shows.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 31 + i / 960);
    std::ofstream(folder_ / "screenshot-0001.png") << "someone else's";

    std::string error;
    const std::string first = save_screenshot(folder_.string(), rgb.data(), error);
    EXPECT_EQ(first, (folder_ / "screenshot-0002.png").string()) << error;
    const std::string second = save_screenshot(folder_.string(), rgb.data(), error);
    EXPECT_EQ(second, (folder_ / "screenshot-0003.png").string()) << error;

    std::ifstream kept(folder_ / "screenshot-0001.png");
    std::string content;
    std::getline(kept, content);
    EXPECT_EQ(content, "someone else's");

    const PngFile exact = read_png_rgb(first);
    EXPECT_EQ(exact.error, "");
    EXPECT_EQ(exact.pixels, rgb);
    EXPECT_EQ(exact.width, 320u);
    EXPECT_EQ(exact.height, 200u);

    // Beside it, the picture as shown at 4:3: every pixel 5 across, 6 down.
    const PngFile shown = read_png_rgb((folder_ / "screenshot-0002-4x3.png").string());
    ASSERT_EQ(shown.width, 1600u) << shown.error;
    ASSERT_EQ(shown.height, 1200u);
    const std::vector<uint8_t>& wide = shown.pixels;
    const unsigned w = shown.width, h = shown.height;
    int wrong = 0;
    // Steps of 7 and 3 share no factor with the 6 by 5 blocks, so the samples fall on every
    // position within a block, edges included.
    for (unsigned y = 0; y < h; y += 7)
        for (unsigned x = 0; x < w; x += 3)
            for (int c = 0; c < 3; ++c)
                wrong += wide[(y * w + x) * 3 + c] != rgb[((y / 6) * 320 + x / 5) * 3 + c];
    EXPECT_EQ(wrong, 0);
}

TEST_F(Screenshot, TheFramesPixelsAreMarkedFiveWideForSixHigh) {
    std::vector<uint8_t> rgb(320 * 200 * 3, 7);
    std::string error;
    const std::string path = save_screenshot(folder_.string(), rgb.data(), error);
    ASSERT_FALSE(path.empty()) << error;
    const PngFile png = read_png(path);
    EXPECT_EQ(png.error, "");
    // These are pixels per unit length: 6 across in the space of 5 down makes each pixel 5 wide
    // for 6 high.
    EXPECT_EQ(png.phys_x, 6u);
    EXPECT_EQ(png.phys_y, 5u);
    EXPECT_EQ(png.phys_unit, 0) << "a shape only, no unit";
}

TEST_F(Screenshot, AFolderThatCannotBeWrittenGivesAReasonAndNoFile) {
    std::vector<uint8_t> rgb(320 * 200 * 3);
    std::string error;
    const std::string missing = (folder_ / "no such folder").string();
    EXPECT_EQ(save_screenshot(missing, rgb.data(), error), "");
    EXPECT_NE(error.find(missing), std::string::npos) << error;
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

}  // namespace
}  // namespace host

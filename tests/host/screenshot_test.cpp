#include "host/sdl2/screenshot.h"

#include <png.h>
#include <csetjmp>
#include <cstdio>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace host {
namespace {

namespace fs = std::filesystem;

class Screenshot : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "screenshot-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }

    static std::vector<uint8_t> read_png(const std::string& path, unsigned& w, unsigned& h) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
        image.format = PNG_FORMAT_RGB;
        std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
        w = image.width;
        h = image.height;
        return rgb;
    }

    fs::path folder_;
};

TEST_F(Screenshot, WritesTheExactFrameUnderTheFirstFreeNameAndNeverOverwrites) {
    std::vector<uint8_t> rgb(320 * 200 * 3);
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

    unsigned w = 0, h = 0;
    EXPECT_EQ(read_png(first, w, h), rgb);
    EXPECT_EQ(w, 320u);
    EXPECT_EQ(h, 200u);

    // Beside it, the picture as shown at 4:3: every pixel 5 across, 6 down.
    const std::vector<uint8_t> wide =
        read_png((folder_ / "screenshot-0002-4x3.png").string(), w, h);
    ASSERT_EQ(w, 1600u);
    ASSERT_EQ(h, 1200u);
    int wrong = 0;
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
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_uint_32 x = 0, y = 0;
    int unit = -1;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_read_info(png, info);
        png_get_pHYs(png, info, &x, &y, &unit);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    EXPECT_EQ(x, 6u);
    EXPECT_EQ(y, 5u);
    EXPECT_EQ(unit, PNG_RESOLUTION_UNKNOWN);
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

// What an MP4 of each size is encoded on, and which sizes a machine of so
// many processors keeps up with.
#include "host/capture/mp4_pace.h"

#include <gtest/gtest.h>

#include "host/capture/video_recorder.h"

namespace host {
namespace {

TEST(Mp4Pace, ThreadsGrowWithThePictureUpToTheProcessors) {
    const struct {
        VideoSize size;
        unsigned processors;
        int threads;
    } cases[] = {
        {{640, 480}, 16, 2},    {{1440, 1080}, 16, 2}, {{2880, 2160}, 16, 5}, {{3840, 2880}, 16, 7},
        {{8192, 8192}, 16, 16}, {{2880, 2160}, 3, 3},  {{640, 480}, 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mp4_encoding_threads(c.size, c.processors), c.threads)
            << c.size.width << "x" << c.size.height << " on " << c.processors;
    }
}

// A seventh of the processors at 3.3 ns a pixel, 70.086 frames a second:
// 617 700 pixels a processor, never less than the usual 1440 × 1080.
TEST(Mp4Pace, TheLargestSizeKeptUpWithFollowsTheProcessors) {
    const struct {
        unsigned processors;
        VideoSize size;
        bool keeps_up;
    } cases[] = {
        {1, {1440, 1080}, true},  {1, {1600, 1200}, false},  {4, {1792, 1344}, true},
        {4, {1920, 1440}, false}, {10, {2880, 2160}, false}, {11, {2880, 2160}, true},
        {15, {3504, 2628}, true}, {15, {3840, 2880}, false},
    };
    for (const auto& c : cases) {
        const int64_t pixels = int64_t{c.size.width} * c.size.height;
        EXPECT_EQ(pixels <= mp4_pixels_keeping_up(c.processors), c.keeps_up)
            << c.size.width << "x" << c.size.height << " on " << c.processors;
    }
    for (const unsigned processors : {1u, 2u, 4u, 15u, 64u, 1000u}) {
        const VideoSize most = largest_mp4_keeping_up(processors);
        EXPECT_TRUE(most.fits_mp4()) << processors;
        EXPECT_EQ(most.width * 3, most.height * 4) << processors;
        EXPECT_LE(int64_t{most.width} * most.height, mp4_pixels_keeping_up(processors));
        // The next 4:3 size up would not keep up (or would not fit an MP4).
        const int64_t next = int64_t{most.width + 8} * (most.height + 6);
        EXPECT_TRUE(next > mp4_pixels_keeping_up(processors) ||
                    most.width + 8 > VideoSize::kMaxSide)
            << processors;
    }
}

TEST(Mp4Pace, ARecordingTooLargeToKeepUpIsRefusedWithTheLargestThatDoes) {
    const VideoSize most = largest_mp4_keeping_up();
    if (most.width + 8 > VideoSize::kMaxSide) GTEST_SKIP() << "every MP4 keeps up here";
    const VideoSize too_big{VideoSize::kMaxSide, VideoSize::kMaxSide};
    VideoRecorder recorder;
    std::string why;
    EXPECT_FALSE(
        recorder.open(testing::TempDir() + "too_big.mp4", RecordFormat::Mp4, too_big, why));
    const std::string largest = std::to_string(most.width) + "x" + std::to_string(most.height);
    EXPECT_NE(why.find(largest), std::string::npos) << why;
    EXPECT_EQ(why.find('\n'), std::string::npos) << why;
}

}  // namespace
}  // namespace host

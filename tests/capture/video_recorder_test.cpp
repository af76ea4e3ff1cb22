// MP4 and MKV recordings read back with FFmpeg's libraries: which frames they
// hold, at which timestamps, with what shape and how close to the exact frame.
#include "host/capture/video_recorder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gfx/video/video.h"
#include "host/capture/recording_host.h"
#include "host/headless/headless_host.h"
#include "pc/input_status.h"
#include "pc/machine.h"
#include "tests/capture/video_decoder.h"
#include "tests/support/pcx_files.h"
#include "wave_demo/wave.h"

namespace host {
namespace {

using testing_support::decode_video;
using testing_support::DecodedFrame;
using testing_support::VideoStream;

constexpr uint64_t kF = pc::RetraceTiming::kFrameNs;
// The least PSNR an MP4 frame has against the exact frame scaled as it is: of
// its brightness, where the pixels' edges show, on any picture; of its colours
// on the demo's picture (yuv420p keeps colour at half the resolution, so a
// colour edge bleeds into the video pixels next to it).
constexpr double kMinLumaPsnr = 40.0, kMinDemoPsnr = 32.0;

struct Picture {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(pc::kScreenBytes);
    std::array<pc::DacColor, 256> dac{};
    uint8_t mask = 0xFF;
    pc::Frame frame() const { return {pixels.data(), &dac, mask}; }
};

// Pixel art: shaded blocks with one-pixel outlines and dots, in colours that
// use all 6 bits of each channel.
Picture picture(int seed) {
    Picture p;
    for (int i = 0; i < 256; ++i) {
        p.dac[size_t(i)] = {uint8_t(i / 4), uint8_t((i / 4 + seed * 5) & 63), uint8_t(63 - i / 4)};
    }
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            int v = (x / 16 * 16 + y / 10 * 7 + seed * 9) % 256;
            if (x % 16 == 0 || y % 10 == 0) v = 255 - v;  // outlines
            if ((x * 7 + y * 3 + seed) % 61 == 0) v = 0;  // dots
            p.pixels[size_t(y * 320 + x)] = uint8_t(v);
        }
    }
    return p;
}

// 8-bit RGB of a frame, as the window shows it.
std::vector<uint8_t> rgb_of(const uint8_t* pixels, const std::array<pc::DacColor, 256>& dac,
                            uint8_t mask) {
    std::vector<uint8_t> rgb(pc::kScreenBytes * 3);
    const auto widen = [](uint8_t v) { return uint8_t(((v & 63) << 2) | ((v & 63) >> 4)); };
    for (size_t i = 0; i < pc::kScreenBytes; ++i) {
        const pc::DacColor c = dac[pixels[i] & mask];
        rgb[3 * i] = widen(c.r);
        rgb[3 * i + 1] = widen(c.g);
        rgb[3 * i + 2] = widen(c.b);
    }
    return rgb;
}

// Nearest neighbour to w × h: each pixel takes the frame pixel under its centre.
std::vector<uint8_t> scaled(const std::vector<uint8_t>& rgb, int w, int h) {
    std::vector<uint8_t> out(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y) {
        const int sy = int((2 * int64_t{y} + 1) * 200 / (2 * h));
        for (int x = 0; x < w; ++x) {
            const int sx = int((2 * int64_t{x} + 1) * 320 / (2 * w));
            std::memcpy(&out[(size_t(y) * size_t(w) + size_t(x)) * 3],
                        &rgb[(size_t(sy) * 320 + size_t(sx)) * 3], 3);
        }
    }
    return out;
}

double psnr_of(double squares, size_t count) {
    const double mse = squares / double(count);
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Over the three channels.
double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    return psnr_of(sum, a.size());
}

// Of the brightness alone (BT.709 weights): where the pixels' edges show.
double luma_psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    double sum = 0;
    for (size_t i = 0; i + 2 < a.size(); i += 3) {
        const double d = 0.2126 * (double(a[i]) - b[i]) + 0.7152 * (double(a[i + 1]) - b[i + 1]) +
                         0.0722 * (double(a[i + 2]) - b[i + 2]);
        sum += d * d;
    }
    return psnr_of(sum, a.size() / 3);
}

// A frame the recording must hold: its refresh (from the recording's first)
// and its colours.
struct Expected {
    uint64_t refresh;
    std::vector<uint8_t> rgb;
};

std::string temp_path(const std::string& name) {
    return testing::TempDir() + "video_recorder_" + std::to_string(::getpid()) + "_" + name;
}

struct Read {
    VideoStream stream;
    std::vector<DecodedFrame> frames;
};

Read read(const std::string& path) {
    Read r;
    std::string why;
    EXPECT_TRUE(decode_video(
        path, r.stream, [&](const DecodedFrame& f) { r.frames.push_back(f); }, why))
        << why;
    return r;
}

// The timestamp of `pts` in seconds, against refresh k's exact time k × 1796/125875 s.
double seconds(const VideoStream& s, int64_t pts) {
    return double(pts) * s.time_base.num / s.time_base.den;
}

void expect_frames(const Read& r, const std::vector<Expected>& expected, bool exact, int w, int h,
                   double min_psnr = 0) {
    ASSERT_EQ(r.frames.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const double want = double(expected[i].refresh) * 1796.0 / 125875.0;
        const double got = seconds(r.stream, r.frames[i].pts);
        if (exact) {
            // Matroska counts time in milliseconds.
            EXPECT_NEAR(got, want, 0.0005) << "frame " << i;
        } else {
            EXPECT_EQ(r.frames[i].pts * r.stream.time_base.num * 125875,
                      int64_t(expected[i].refresh) * 1796 * r.stream.time_base.den)
                << "frame " << i;
        }
        if (exact) {
            EXPECT_TRUE(r.frames[i].rgb == expected[i].rgb) << "frame " << i << " differs";
        } else {
            const std::vector<uint8_t> exact = scaled(expected[i].rgb, w, h);
            const double p = psnr(r.frames[i].rgb, exact), y = luma_psnr(r.frames[i].rgb, exact);
            EXPECT_GE(p, min_psnr) << "frame " << i;
            EXPECT_GE(y, kMinLumaPsnr) << "frame " << i;
        }
    }
}

// Presents and the recording they make: a frame replaced within its refresh
// is not shown; one presented again unchanged lasts on; the recording's time
// starts at its first frame's refresh.
TEST(VideoRecorder, KeepsTheFrameEachRefreshShowsAtItsTimestamp) {
    const Picture a = picture(0), b = picture(1), c = picture(2), d = picture(3), e = picture(4);
    const struct {
        const Picture* p;
        uint64_t at;
    } presents[] = {
        {&a, 3 * kF + 10}, {&b, 4 * kF},       {&c, 4 * kF + 5000}, {&c, 5 * kF},
        {&c, 6 * kF},      {&d, 8 * kF + 100}, {&e, 9 * kF},
    };
    const std::vector<std::pair<const Picture*, uint64_t>> shown = {
        {&a, 0}, {&c, 1}, {&d, 5}, {&e, 6}};
    std::vector<Expected> expected;
    for (const auto& [p, refresh] : shown)
        expected.push_back({refresh, rgb_of(p->pixels.data(), p->dac, p->mask)});

    for (const RecordFormat format : {RecordFormat::Mkv, RecordFormat::Mp4}) {
        const bool mkv = format == RecordFormat::Mkv;
        const std::string path = temp_path(mkv ? "frames.mkv" : "frames.mp4");
        VideoRecorder recorder;
        std::string why;
        ASSERT_TRUE(recorder.open(path, format, {640, 480}, why)) << why;
        for (const auto& p : presents) recorder.add(p.p->frame(), p.at);
        ASSERT_TRUE(recorder.finish(12 * kF, why)) << why;
        EXPECT_EQ(recorder.frames_written(), 4u);

        const Read r = read(path);
        EXPECT_EQ(r.stream.codec, mkv ? "ffv1" : "h264");
        EXPECT_EQ(r.stream.width, mkv ? 320 : 640);
        EXPECT_EQ(r.stream.height, mkv ? 200 : 480);
        // Shown at 4:3.
        EXPECT_EQ(int64_t{r.stream.width} * r.stream.sample_aspect.num * 3,
                  int64_t{r.stream.height} * r.stream.sample_aspect.den * 4)
            << r.stream.sample_aspect.num << ":" << r.stream.sample_aspect.den;
        if (mkv) {
            EXPECT_EQ(r.stream.sample_aspect.num, 5);
            EXPECT_EQ(r.stream.sample_aspect.den, 6);
        } else {
            EXPECT_EQ(r.stream.time_base.den, 125875);
            EXPECT_EQ(r.stream.pixel_format, "yuv420p");
        }
        expect_frames(r, expected, mkv, 640, 480);
        ::unlink(path.c_str());
    }
}

TEST(VideoRecorder, ANameAlreadyThereIsKeptUntilTheNewFileIsWholeAndFailuresSayWhy) {
    const std::string path = temp_path("kept.mkv");
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs("earlier", f);
    std::fclose(f);
    const Picture a = picture(0);
    std::string why;
    {
        VideoRecorder recorder;
        ASSERT_TRUE(recorder.open(path, RecordFormat::Mkv, {}, why)) << why;
        // No frame: the earlier file stays as it was.
        EXPECT_FALSE(recorder.finish(kF, why));
        EXPECT_NE(why.find("no frame was shown"), std::string::npos) << why;
    }
    char text[16] = {};
    f = std::fopen(path.c_str(), "r");
    ASSERT_NE(std::fread(text, 1, sizeof text - 1, f), 0u);
    std::fclose(f);
    EXPECT_STREQ(text, "earlier");

    // A full disk: one line naming the file.
    VideoRecorder full;
    ASSERT_TRUE(full.open("/dev/full", RecordFormat::Mkv, {}, why)) << why;
    for (int n = 0; n < 40; ++n) full.add(picture(n).frame(), uint64_t(n) * kF);
    EXPECT_FALSE(full.finish(41 * kF, why));
    EXPECT_NE(why.find("/dev/full"), std::string::npos) << why;
    EXPECT_EQ(why.find('\n'), std::string::npos) << why;

    VideoRecorder odd;
    EXPECT_FALSE(odd.open(temp_path("odd.mp4"), RecordFormat::Mp4, {641, 480}, why));
    EXPECT_NE(why.find("even"), std::string::npos) << why;
    ::unlink(path.c_str());
}

// The wave demo run on the headless machine, recorded through the recording
// host: the recording holds the frames the machine showed, refresh by refresh.
class RecordedDemo : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy_file(WAVE_DEMO_PICTURE, dir.file("classifi.pcx"));
        ASSERT_EQ(::getcwd(previous_dir, sizeof previous_dir), previous_dir);
        ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(::chdir(previous_dir), 0); }

    // Runs the demo for `frames` frames, faster after some, recording to `path`;
    // returns the frames the headless machine showed, one for each refresh that
    // changed the picture.
    std::vector<Expected> run(const std::string& path, long frames) {
        HeadlessHost host;
        RecordingHost recorded(host);
        std::vector<Expected> shown;
        uint64_t first = 0;
        host.type('x');  // past the title
        host.on_present([&](const CapturedFrame& f, uint64_t number) {
            const uint64_t refresh = host.virtual_clock().now_ns() / kF;
            std::vector<uint8_t> rgb = rgb_of(f.pixels.data(), f.dac, f.pixel_mask);
            if (shown.empty()) first = refresh;
            if (!shown.empty() && shown.back().refresh == refresh - first) {
                shown.back().rgb = std::move(rgb);
            } else if (shown.empty() || shown.back().rgb != rgb) {
                shown.push_back({refresh - first, std::move(rgb)});
            }
            if (number == 20 || number == 30) host.type('+');
            if (long(number) == frames) host.press_esc();
        });
        std::string why;
        EXPECT_TRUE(recorded.start(path, why)) << why;
        {
            pc::Machine machine(recorded,
                                pc::MachineOptions{.deadline_ns = 3600ull * 1'000'000'000});
            gfx::physicalscreen = gfx::virtualscreen = {};
            wave::SPEED = 20;
            EXPECT_EQ(wave::main(), 0);
            EXPECT_TRUE(recorded.stop(why)) << why;
        }
        return shown;
    }

    testing_support::ScratchDir dir;
    char previous_dir[4096];
};

TEST_F(RecordedDemo, TheMkvHoldsEveryFrameShownBitForBit) {
    const std::string path = dir.file("demo.mkv");
    const std::vector<Expected> shown = run(path, 150);
    ASSERT_GT(shown.size(), 100u);
    const Read r = read(path);
    expect_frames(r, shown, true, 320, 200);
}

TEST_F(RecordedDemo, TheMp4HoldsEveryFrameShownAtItsTimestampCloseToTheExactFrame) {
    const std::string path = dir.file("demo.mp4");
    const std::vector<Expected> shown = run(path, 60);
    const Read r = read(path);
    EXPECT_EQ(r.stream.width * 3, r.stream.height * 4);
    expect_frames(r, shown, false, 1440, 1080, kMinDemoPsnr);
}

}  // namespace
}  // namespace host

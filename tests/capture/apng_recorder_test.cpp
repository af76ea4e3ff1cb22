// APNG recordings read back by a reader of their own and by FFmpeg: the frames
// shown, each at its refresh within one tick of 1/125875 s, exact colours.
#include "host/capture/apng_recorder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/video/video.h"
#include "host/capture/recording_host.h"
#include "host/headless/headless_host.h"
#include "pc/input_status.h"
#include "pc/machine.h"
#include "tests/capture/apng_reader.h"
#include "tests/capture/video_decoder.h"
#include "tests/support/pcx_files.h"
#include "wave_demo/wave.h"

namespace host {
namespace {

using testing_support::Apng;

constexpr uint64_t kF = pc::RetraceTiming::kFrameNs;
constexpr double kTick = 1.0 / 125875;

// Refresh `k`'s exact time from the recording's start.
double refresh_s(uint64_t k) {
    return double(k) * 1796.0 / 125875.0;
}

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

// What a viewer shows: pictures, each with its start, consecutive equal
// canvases (a long frame's pieces) taken as one; and the run's end.
struct Shown {
    std::vector<std::pair<double, std::vector<uint8_t>>> pictures;
    double end = 0;
};
Shown shown_by(const Apng& a) {
    Shown s;
    long double at = 0;
    for (const auto& f : a.frames) {
        if (s.pictures.empty() || s.pictures.back().second != f.canvas)
            s.pictures.push_back({double(at), f.canvas});
        at += (long double)f.delay_num / (f.delay_den ? f.delay_den : 100);
    }
    s.end = double(at);
    return s;
}

Apng read(const std::string& path) {
    Apng a;
    std::string why;
    EXPECT_TRUE(testing_support::read_apng(path, a, why)) << why;
    return a;
}

struct Expected {
    uint64_t refresh;
    std::vector<uint8_t> rgb;
};

void expect_pictures(const Shown& s, const std::vector<Expected>& expected) {
    ASSERT_EQ(s.pictures.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(s.pictures[i].first, refresh_s(expected[i].refresh), kTick) << "frame " << i;
        EXPECT_TRUE(s.pictures[i].second == expected[i].rgb) << "frame " << i << " differs";
    }
}

struct Picture {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(pc::kScreenBytes);
    std::array<pc::DacColor, 256> dac{};
    pc::Frame frame() const { return {pixels.data(), &dac, 0xFF}; }
    std::vector<uint8_t> rgb() const { return rgb_of(pixels.data(), dac, 0xFF); }
};

Picture picture(int seed) {
    Picture p;
    for (int i = 0; i < 256; ++i)
        p.dac[size_t(i)] = {uint8_t(i / 4), uint8_t((i / 4 + seed * 5) & 63), uint8_t(63 - i / 4)};
    for (size_t i = 0; i < pc::kScreenBytes; ++i)
        p.pixels[i] = uint8_t(i / 320 + (i % 320) / 16 + size_t(seed) * 9);
    // A little of the picture changes from one seed to the next.
    for (size_t i = 0; i < 400; ++i) p.pixels[size_t(seed) * 1000 + i] ^= 0x55;
    return p;
}

// Presents and the recording they make: a frame replaced within its refresh
// is not shown; one presented again unchanged, or with other indexes of the
// same colours, lasts on; a frame on screen for minutes is there all that
// time (in pieces of a second or less); the run ends at finish's refresh.
TEST(ApngRecorder, EachPictureStartsAtItsRefreshAndTheRunEndsAtItsLengthWithinATick) {
    const Picture a = picture(0), b = picture(1), c = picture(2), d = picture(3);
    // c again, its indexes moved and the colours moved with them.
    Picture c_moved = c;
    for (auto& p : c_moved.pixels) p = uint8_t(p + 1);
    for (int i = 0; i < 256; ++i) c_moved.dac[size_t((i + 1) & 255)] = c.dac[size_t(i)];
    const struct {
        const Picture* p;
        uint64_t at;
    } presents[] = {
        {&a, 3 * kF + 10},  {&b, 4 * kF},       {&c, 4 * kF + 5000}, {&c, 5 * kF},
        {&c_moved, 6 * kF}, {&d, 8 * kF + 100}, {&a, 9 * kF},  // a then stays for 12000 refreshes
    };
    const std::vector<Expected> expected = {{0, a.rgb()}, {1, c.rgb()}, {5, d.rgb()}, {6, a.rgb()}};
    const uint64_t end = 12'009 * kF + 1;  // refresh 12010 is the end: 12007 from the first
    const std::string path = testing::TempDir() + "apng_" + std::to_string(::getpid()) + ".png";
    ApngRecorder recorder;
    std::string why;
    ASSERT_TRUE(recorder.open(path, why)) << why;
    for (const auto& p : presents) recorder.add(p.p->frame(), p.at);
    ASSERT_TRUE(recorder.finish(end, why)) << why;
    EXPECT_EQ(recorder.frames_written(), 4u);

    const Apng apng = read(path);
    EXPECT_TRUE(apng.ended);
    EXPECT_EQ(apng.width, 320);
    EXPECT_EQ(apng.height, 200);
    EXPECT_EQ(apng.plays, 0u);  // loops
    EXPECT_EQ(apng.declared_frames, apng.frames.size());
    // 171 s of the last picture: in pieces of a second or less. No delay is
    // 10 ms or under, which browsers would show as 100 ms.
    EXPECT_GE(apng.frames.size(), 4u + 171);
    for (const auto& f : apng.frames) {
        EXPECT_LE(f.delay_num, f.delay_den);
        EXPECT_GT(double(f.delay_num) / f.delay_den, 0.010);
    }
    const Shown shown = shown_by(apng);
    expect_pictures(shown, expected);
    EXPECT_NEAR(shown.end, refresh_s(12'007), kTick);

    // FFmpeg's decoder shows the same pictures.
    testing_support::VideoStream stream;
    std::vector<std::vector<uint8_t>> decoded;
    ASSERT_TRUE(testing_support::decode_video(
        path, stream,
        [&](const testing_support::DecodedFrame& f) {
            if (decoded.empty() || decoded.back() != f.rgb) decoded.push_back(f.rgb);
        },
        why))
        << why;
    EXPECT_EQ(stream.codec, "apng");
    ASSERT_EQ(decoded.size(), expected.size());
    for (size_t i = 0; i < decoded.size(); ++i) EXPECT_TRUE(decoded[i] == expected[i].rgb) << i;
    ::unlink(path.c_str());
}

TEST(ApngRecorder, NoFrameKeepsTheEarlierFileAndAFullDiskIsOneLine) {
    const std::string path =
        testing::TempDir() + "apng_kept_" + std::to_string(::getpid()) + ".png";
    {
        FILE* f = std::fopen(path.c_str(), "w");
        std::fputs("earlier", f);
        std::fclose(f);
    }
    std::string why;
    {
        ApngRecorder recorder;
        ASSERT_TRUE(recorder.open(path, why)) << why;
        EXPECT_FALSE(recorder.finish(kF, why));
        EXPECT_NE(why.find("no frame was shown"), std::string::npos) << why;
    }
    char text[16] = {};
    FILE* f = std::fopen(path.c_str(), "r");
    ASSERT_NE(std::fread(text, 1, sizeof text - 1, f), 0u);
    std::fclose(f);
    EXPECT_STREQ(text, "earlier");
    ::unlink(path.c_str());

    ApngRecorder full;
    ASSERT_TRUE(full.open("/dev/full", why)) << why;
    for (int n = 0; n < 5; ++n) full.add(picture(n).frame(), uint64_t(n) * kF);
    EXPECT_FALSE(full.finish(6 * kF, why));
    EXPECT_NE(why.find("/dev/full"), std::string::npos) << why;
    EXPECT_EQ(why.find('\n'), std::string::npos) << why;
}

// The wave demo on the headless machine, recorded through the recording host
// to a .png: every frame the machine showed, at its refresh.
TEST(ApngRecorder, TheDemoRecordedHoldsEveryFrameShownAtItsRefresh) {
    testing_support::ScratchDir dir;
    std::filesystem::copy_file(WAVE_DEMO_PICTURE, dir.file("classifi.pcx"));
    char previous_dir[4096];
    ASSERT_EQ(::getcwd(previous_dir, sizeof previous_dir), previous_dir);
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    const std::string path = dir.file("demo.png");
    HeadlessHost host;
    RecordingHost recorded(host);
    std::vector<Expected> shown;
    uint64_t first = 0, end = 0;
    host.type('x');
    host.on_present([&](const CapturedFrame& f, uint64_t number) {
        const uint64_t refresh = host.virtual_clock().now_ns() / kF;
        std::vector<uint8_t> rgb = rgb_of(f.pixels.data(), f.dac, f.pixel_mask);
        if (shown.empty()) first = refresh;
        if (!shown.empty() && shown.back().refresh == refresh - first) {
            shown.back().rgb = std::move(rgb);
        } else if (shown.empty() || shown.back().rgb != rgb) {
            shown.push_back({refresh - first, std::move(rgb)});
        }
        if (number == 20) host.type('+');
        if (number == 120) host.press_esc();
    });
    std::string why;
    EXPECT_TRUE(recorded.start(path, why)) << why;
    {
        pc::Machine machine(recorded, pc::MachineOptions{.deadline_ns = 3600ull * 1'000'000'000});
        gfx::physicalscreen = gfx::virtualscreen = {};
        wave::SPEED = 20;
        EXPECT_EQ(wave::main(), 0);
        end = host.virtual_clock().now_ns();
        EXPECT_TRUE(recorded.stop(why)) << why;
    }
    ASSERT_EQ(::chdir(previous_dir), 0);
    ASSERT_GT(shown.size(), 50u);
    const Shown s = shown_by(read(path));
    expect_pictures(s, shown);
    // The last frame lasts to the refresh the run ended in, or the one after.
    const uint64_t end_refresh = (end + kF - 1) / kF - first;
    EXPECT_NEAR(s.end, refresh_s(std::max(end_refresh, shown.back().refresh + 1)), kTick);
}

}  // namespace
}  // namespace host

// Sound and picture together over an hour: beeps_for_an_hour recorded
// headless to an MKV and an MP4 (at once, one process each), read back with
// FFmpeg's libraries. Each beep must be heard at the same distance from the
// frame that shows its square, from the first minute to the last: the file's
// sound is counted in samples of machine time, never by the wall clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/capture/audio_decoder.h"
#include "tests/capture/beeps_for_an_hour.h"
#include "tests/capture/video_decoder.h"

namespace {

constexpr double kRefreshSeconds = 1796.0 / 125875.0;
constexpr double kSampleSeconds = 1.0 / 48000;

std::string temp_path(const std::string& name) {
    return testing::TempDir() + "av_sync_" + std::to_string(::getpid()) + "_" + name;
}

// When the white square appears, frame by frame: each timestamp put on the
// refresh it stands for (Matroska keeps milliseconds), in seconds.
std::vector<double> squares_shown(const std::string& path) {
    std::vector<double> at;
    testing_support::VideoStream stream;
    bool shown = false;
    std::string why;
    EXPECT_TRUE(testing_support::decode_video(
        path, stream,
        [&](const testing_support::DecodedFrame& f) {
            const bool white = f.rgb[(8 * size_t(stream.width) + 8) * 3] > 200;
            if (white && !shown) {
                const double seconds = double(f.pts) * stream.time_base.num / stream.time_base.den;
                at.push_back(std::round(seconds / kRefreshSeconds) * kRefreshSeconds);
            }
            shown = white;
        },
        why))
        << path << ": " << why;
    return at;
}

// When each beep is first heard: the first sample louder than a quarter of
// the speaker's step after half a second of quiet, in seconds on the file's
// timeline (the MP4's priming before 0, as players place it).
std::vector<double> beeps_heard(const std::string& path) {
    std::vector<double> at;
    testing_support::DecodedSound sound;
    uint64_t index = 0, quiet = 0;
    bool after_quiet = false;  // the sound rising after half a second of quiet
    std::string why;
    EXPECT_TRUE(testing_support::decode_sound_each(
        path, sound,
        [&](const int16_t* s, size_t n) {
            for (size_t i = 0; i < n; ++i, ++index) {
                const int v = std::abs(int{s[i]});
                if (v >= 1000 && quiet >= 24'000) after_quiet = true;
                if (v > 2000 && after_quiet) {
                    at.push_back(sound.start_seconds + double(index) * kSampleSeconds);
                    after_quiet = false;
                }
                quiet = v < 1000 ? quiet + 1 : 0;
            }
        },
        why))
        << path << ": " << why;
    return at;
}

// The samples around each time in `at` (seconds on the file's timeline, in
// order, far apart): kBefore before it and kAfter from it.
constexpr int64_t kBefore = 512, kAfter = 4096;
std::vector<std::vector<int16_t>> around(const std::string& path, const std::vector<double>& at) {
    std::vector<std::vector<int16_t>> cut(at.size());
    testing_support::DecodedSound sound;
    int64_t index = 0;
    size_t next = 0;  // the first window not yet whole
    std::string why;
    EXPECT_TRUE(testing_support::decode_sound_each(
        path, sound,
        [&](const int16_t* s, size_t n) {
            for (size_t i = 0; i < n && next < at.size(); ++i, ++index) {
                const int64_t from =
                    std::llround((at[next] - sound.start_seconds) / kSampleSeconds) - kBefore;
                if (index >= from) cut[next].push_back(s[i]);
                if (index + 1 == from + kBefore + kAfter) ++next;
            }
        },
        why))
        << path << ": " << why;
    return cut;
}

// The lag, in samples, at which `b` differs least from `a` (b[i + lag] ~ a[i]).
int best_lag(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    constexpr int kMost = 64;
    int best = 0;
    double least = -1;
    for (int lag = -kMost; lag <= kMost; ++lag) {
        double sum = 0;
        for (size_t i = kMost; i + kMost < a.size() && i + kMost < b.size(); ++i) {
            const double d = double(a[i]) - b[size_t(int64_t(i) + lag)];
            sum += d * d;
        }
        if (least < 0 || sum < least) least = sum, best = lag;
    }
    return best;
}

// The MKV keeps every sample: each beep's first loud one, against the frame
// showing its square, at the same distance all hour. The MP4's frames are at
// the same refreshes, and its AAC, lossy, sits on the FLAC's samples beep by
// beep (the loudest sample of a lossy step moves with the encoder's blocks,
// so the two are compared as a whole over 4608 samples around each onset).
TEST(AvSync, EachBeepOfAnHourIsHeardWithItsFrameToTheSample) {
    const std::string mkv = temp_path("hour.mkv"), mp4 = temp_path("hour.mp4");
    const auto record = [](const std::string& path, const char* more) {
        const std::string command = std::string(BEEPS_PROGRAM) + " --headless --record '" + path +
                                    "' " + more + " > /dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    };
    std::thread mp4_run(record, mp4, "--record-size 320x240");
    record(mkv, "");
    mp4_run.join();

    const std::vector<double> shown = squares_shown(mkv), heard = beeps_heard(mkv);
    ASSERT_EQ(shown.size(), beeps::kBeeps.size());
    ASSERT_EQ(heard.size(), beeps::kBeeps.size());
    double least = 1, most = -1;
    for (size_t i = 0; i < shown.size(); ++i) {
        least = std::min(least, heard[i] - shown[i]);
        most = std::max(most, heard[i] - shown[i]);
    }
    std::printf("heard %.2f to %.2f samples after the frame\n", least / kSampleSeconds,
                most / kSampleSeconds);
    // The speaker starts as the retrace ends (63.6 µs, 3 samples) and its
    // step is drawn 16 samples late (pc/band_limited_steps.h), less the rise
    // to a quarter of the step: 16 to 20 samples after the frame's time.
    EXPECT_GE(least, 16 * kSampleSeconds);
    EXPECT_LE(most, 20 * kSampleSeconds);
    // Every beep at the same distance: the step's phase within its sample
    // moves the first loud one by up to one, and the machine's refresh, a
    // whole 14 268 123 ns, is 0.14 ns shorter than the file's 1796/125875 s,
    // which adds 36 µs (1.7 samples) by the hour's end.
    EXPECT_LE(most - least, 3.0 * kSampleSeconds);

    const std::vector<double> mp4_shown = squares_shown(mp4);
    ASSERT_EQ(mp4_shown.size(), shown.size());
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_NEAR(mp4_shown[i], shown[i], 1e-9) << i;
    const auto flac = around(mkv, heard), aac = around(mp4, heard);
    for (size_t i = 0; i < heard.size(); ++i)
        EXPECT_EQ(best_lag(flac[i], aac[i]), 0) << "beep " << i << " at " << heard[i] << " s";
    ::unlink(mkv.c_str());
    ::unlink(mp4.c_str());
}

}  // namespace

// The chime example recorded headless with sound, read back with FFmpeg's
// libraries: the MKV's FLAC track is the WAV's samples bit for bit, the same
// on every run; its scale and chord at their notes' frequencies; the first
// note heard within a refresh of the frame that lights its bar; the MP4's AAC
// track the same sound, started at the same sample once the encoder's priming
// is trimmed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "examples/chime/chime.h"
#include "pc/input_status.h"
#include "pc/sound_rate.h"
#include "tests/capture/audio_decoder.h"
#include "tests/capture/video_decoder.h"
#include "tests/pc/sound_support.h"

namespace {

using testing_support::DecodedSound;

constexpr double kRefreshSeconds = 1796.0 / 125875.0;
constexpr size_t kRefreshSamples = pc::kSampleHz * 1796 / 125875 + 1;

std::string temp_path(const std::string& name) {
    return testing::TempDir() + "chime_recording_" + std::to_string(::getpid()) + "_" + name;
}

// The chime's scale and chord, a little more than once through, headless.
void record(const std::string& path) {
    const std::string command = std::string(CHIME_PROGRAM) +
                                " --headless --seconds 4.2 --record '" + path + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

DecodedSound sound_of(const std::string& path) {
    DecodedSound sound;
    std::string why;
    EXPECT_TRUE(testing_support::decode_sound(path, sound, why)) << path << ": " << why;
    return sound;
}

std::vector<int16_t> wav_samples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), {}};
    std::vector<int16_t> out;
    for (size_t at = 44; at + 1 < b.size(); at += 2)
        out.push_back(static_cast<int16_t>(b[at] | b[at + 1] << 8));
    return out;
}

// The first sample louder than a quarter of the speaker's step, from `from`.
size_t onset(const std::vector<int16_t>& s, size_t from = 0) {
    const auto at = std::find_if(s.begin() + static_cast<ptrdiff_t>(from), s.end(),
                                 [](int16_t v) { return std::abs(v) > 2000; });
    return static_cast<size_t>(at - s.begin());
}

// The timestamp of the first frame whose pixel (x, y) has colour `rgb` (within
// what the MP4's colour planes keep).
double first_frame_showing(const std::string& path, int x, int y, const uint8_t (&rgb)[3]) {
    testing_support::VideoStream stream;
    double at = -1;
    std::string why;
    EXPECT_TRUE(testing_support::decode_video(
        path, stream,
        [&](const testing_support::DecodedFrame& f) {
            const uint8_t* p = &f.rgb[(size_t(y) * size_t(stream.width) + size_t(x)) * 3];
            const auto near = [](uint8_t a, uint8_t b) { return std::abs(a - b) <= 12; };
            if (at < 0 && near(p[0], rgb[0]) && near(p[1], rgb[1]) && near(p[2], rgb[2]))
                at = double(f.pts) * stream.time_base.num / stream.time_base.den;
        },
        why))
        << why;
    return at;
}

class ChimeRecording : public testing::Test {
protected:
    static void SetUpTestSuite() {
        for (const char* name : {"a.mkv", "b.mkv", "c.wav", "d.mp4"}) {
            paths_[name] = temp_path(name);
            record(paths_[name]);
        }
    }
    static void TearDownTestSuite() {
        for (const auto& [name, path] : paths_) ::unlink(path.c_str());
    }
    static const std::string& path(const char* name) { return paths_[name]; }

    static std::map<std::string, std::string> paths_;
};
std::map<std::string, std::string> ChimeRecording::paths_;

// Where the MKV's sound starts in the WAV's (which starts at power-on): the
// one offset, within a refresh, at which every sample of the MKV is the WAV's.
TEST_F(ChimeRecording, TheMkvHoldsTheWavsSamplesBitForBitTheSameEveryRun) {
    const DecodedSound a = sound_of(path("a.mkv")), b = sound_of(path("b.mkv"));
    EXPECT_EQ(a.codec, "flac");
    EXPECT_EQ(a.sample_rate, 48'000);
    EXPECT_EQ(a.channels, 1);
    EXPECT_DOUBLE_EQ(a.start_seconds, 0.0) << "sound and picture start together";
    EXPECT_TRUE(a.samples == b.samples) << "two runs, the same samples";

    const std::vector<int16_t> wav = wav_samples(path("c.wav"));
    ASSERT_GT(a.samples.size(), 4 * pc::kSampleHz);
    int matches = 0;
    for (size_t offset = 0; offset <= kRefreshSamples; ++offset) {
        const size_t n = std::min(a.samples.size(), wav.size() - offset);
        if (std::equal(a.samples.begin(), a.samples.begin() + static_cast<ptrdiff_t>(n),
                       wav.begin() + static_cast<ptrdiff_t>(offset)))
            ++matches;
    }
    EXPECT_EQ(matches, 1) << "the WAV's samples from the first frame's refresh on";
}

TEST_F(ChimeRecording, TheScaleAndTheChordSoundAtTheirNotes) {
    const DecodedSound mkv = sound_of(path("a.mkv"));
    const std::vector<int16_t>& s = mkv.samples;
    const size_t start = onset(s);
    ASSERT_LT(start, s.size());
    const size_t note = pc::kSampleHz * chime::kNoteMs / 1000;
    for (int n = 0; n < 8; ++n) {
        SCOPED_TRACE(n);
        const size_t from = start + static_cast<size_t>(n) * note + note / 4;
        // The sixth, A4 on divisor 2712, is 440 Hz within 0.5.
        EXPECT_NEAR(sound_test::crossing_hz(s, from, from + note / 2),
                    1'193'182.0 / chime::kScale[n], 0.5);
    }
#if WAVE_HAVE_ADPLUG
    // C4, E4, G4 (F-number × 49 716 / 2^(20 - block)): each the loudest within
    // a semitone of it, far above what lies between the notes.
    constexpr size_t kN = 1 << 15;
    const size_t chord = start + 8 * note + pc::kSampleHz / 10;
    ASSERT_LT(chord + kN, s.size());
    const auto mag = sound_test::spectrum(s, chord, kN);
    const double bin_hz = double(pc::kSampleHz) / kN;
    const auto peak_near = [&](double hz, double width) {
        const size_t lo = size_t((hz - width) / bin_hz), hi = size_t((hz + width) / bin_hz);
        size_t best = lo;
        for (size_t i = lo; i <= hi; ++i)
            if (mag[i] > mag[best]) best = i;
        return std::pair{double(best) * bin_hz, mag[best]};
    };
    for (const double hz : {345 * 49716.0 / 65536, 435 * 49716.0 / 65536, 517 * 49716.0 / 65536}) {
        SCOPED_TRACE(hz);
        const auto [at, level] = peak_near(hz, hz * 0.03);
        EXPECT_NEAR(at, hz, 2 * bin_hz);
        EXPECT_GT(level, 30 * peak_near(hz * 1.12, hz * 0.01).second) << "between the notes";
    }
#endif
}

// The first note's bar (colour 14, yellow) lights in the frame presented as
// the note starts: its first loud sample within one refresh of that frame.
TEST_F(ChimeRecording, TheFirstNoteIsHeardWithinARefreshOfItsFrame) {
    const uint8_t yellow[3] = {255, 255, 85};
    for (const char* name : {"a.mkv", "d.mp4"}) {
        SCOPED_TRACE(name);
        const bool mkv = std::string(name) == "a.mkv";
        // The first bar, 16..33 wide and 30 high above row 150, at the MP4's scale.
        const int x = mkv ? 24 : 24 * 1440 / 320, y = mkv ? 140 : 140 * 1080 / 200;
        const double frame = first_frame_showing(path(name), x, y, yellow);
        ASSERT_GE(frame, 0) << "the bar lights";
        const DecodedSound sound = sound_of(path(name));
        // The MP4's samples from its priming on, at their times.
        const double heard = double(onset(sound.samples)) / pc::kSampleHz + sound.start_seconds;
        EXPECT_LT(std::abs(heard - frame), kRefreshSeconds) << heard << " against " << frame;
    }
}

// AAC is lossy and begins with the encoder's priming (1024 samples), at a
// negative timestamp the MP4's edit list gives it: placed at their times, as
// a player plays them, the samples line up with the MKV's from the first.
TEST_F(ChimeRecording, TheMp4sAacPlaysTheSameSoundFromTheSameSample) {
    const DecodedSound mp4 = sound_of(path("d.mp4")), mkv = sound_of(path("a.mkv"));
    EXPECT_EQ(mp4.codec, "aac");
    EXPECT_EQ(mp4.sample_rate, 48'000);
    EXPECT_EQ(mp4.channels, 1);
    const int64_t priming = std::llround(-mp4.start_seconds * pc::kSampleHz);
    EXPECT_EQ(priming, 1024) << "the priming before 0, for players to trim";
    ASSERT_GT(mp4.samples.size(), size_t(priming) + 2 * pc::kSampleHz);
    const std::vector<int16_t> heard(mp4.samples.begin() + priming, mp4.samples.end());
    EXPECT_NEAR(double(heard.size()), double(mkv.samples.size()), 1024.0) << "a frame's padding";
    // The lag at which the two differ least, over a second holding note changes.
    const size_t from = pc::kSampleHz / 10, to = from + pc::kSampleHz;
    int best_lag = 0;
    double least = -1;
    for (int lag = -1024; lag <= 1024; ++lag) {
        double sum = 0;
        for (size_t i = from; i < to; ++i) {
            const double d = double(mkv.samples[i]) - heard[size_t(int64_t(i) + lag)];
            sum += d * d;
        }
        if (least < 0 || sum < least) least = sum, best_lag = lag;
    }
    EXPECT_EQ(best_lag, 0) << "heard from the same sample";
    double signal = 0;
    for (size_t i = from; i < to; ++i) signal += double(mkv.samples[i]) * mkv.samples[i];
    // The encoder drops what lies above its low-pass (about 17 kHz): of a
    // square wave's harmonics, some 1 % of its power, -19 dB.
    EXPECT_GT(10 * std::log10(signal / least), 15.0) << "the same sound, within AAC's loss";
}

}  // namespace

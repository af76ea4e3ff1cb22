// The sound track of MP4 and MKV recordings, read back with FFmpeg's
// libraries: which of the machine's samples it holds (from the first frame's
// refresh to the last frame's end, on the machine's sample clock), silence
// when the machine makes none, and the picture never far behind the sound in
// the file while a frame stays on screen.
#include <gtest/gtest.h>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <string>
#include <vector>

#include "host/capture/recording_host.h"
#include "host/capture/sound_from_first_frame.h"
#include "host/headless/headless_host.h"
#include "pc/forwarding_host.h"
#include "pc/input_status.h"
#include "pc/machine.h"
#include "pc/regs.h"
#include "pc/sound_rate.h"
#include "tests/capture/audio_decoder.h"

namespace host {
namespace {

constexpr uint64_t kF = pc::RetraceTiming::kFrameNs;

std::string temp_path(const std::string& name) {
    return testing::TempDir() + "video_sound_" + std::to_string(::getpid()) + "_" + name;
}

// Below the recording, what the machine handed over, from power-on.
struct Kept final : pc::ForwardingHost {
    using ForwardingHost::ForwardingHost;
    bool wants_sound() const override { return wanted; }
    void play_samples(const int16_t* samples, size_t count) override {
        kept.insert(kept.end(), samples, samples + count);
    }
    bool wanted = true;
    std::vector<int16_t> kept;
};

void set_graphics(pc::Machine& machine) {
    pc::Regs r;
    r.ax = 0x13;
    machine.interrupt(0x10, r);
}

testing_support::DecodedSound sound_of(const std::string& path) {
    testing_support::DecodedSound sound;
    std::string why;
    EXPECT_TRUE(testing_support::decode_sound(path, sound, why)) << why;
    return sound;
}

// A run that beeps, shows frames, and is recorded from `start_ns` to `stop_ns`.
struct RecordedRun {
    std::vector<int16_t> machine_samples;  // all the machine made
    uint64_t end_refresh = 0;              // the refresh after the last frame's
};

RecordedRun record_beeps(const std::string& path, uint64_t start_ns, uint64_t stop_ns, bool sound) {
    RecordedRun run;
    HeadlessHost headless;
    Kept kept(headless);
    kept.wanted = sound;
    RecordingHost recorded(kept);
    std::string why;
    {
        pc::Machine machine(recorded, pc::MachineOptions{.paced = false});
        set_graphics(machine);
        machine.wait_until(start_ns);
        EXPECT_TRUE(recorded.start(path, why)) << why;
        for (uint64_t t = start_ns, i = 0; t < stop_ns; t += kF / 3, ++i) {
            machine.wait_until(t);
            if (i % 20 == 0) {  // a beep and a new frame, now and then
                machine.out(0x43, 0xB6);
                machine.out(0x42, static_cast<uint8_t>(600 + i));
                machine.out(0x42, 0);
                machine.out(0x61, static_cast<uint8_t>(machine.in(0x61) ^ 3));
                machine.memory().data()[0xA0000 + i] = static_cast<uint8_t>(i);
            }
            machine.present();
        }
        machine.wait_until(stop_ns);
        run.end_refresh = (stop_ns + kF - 1) / kF;
        EXPECT_TRUE(recorded.stop(why)) << why;
    }
    run.machine_samples = kept.kept;
    return run;
}

// The MKV holds the machine's samples bit for bit from the start of the first
// frame's refresh to the end of the last frame's, wherever the recording
// starts in a refresh: the MP4 as many (after its priming, to the encoder's
// frame). Both start at 0 with the picture.
TEST(VideoSound, HoldsTheMachinesSamplesFromTheFirstFramesRefreshToTheLastFramesEnd) {
    for (const uint64_t start_ns : {uint64_t{0}, 5 * kF + 1234, 40 * kF + kF / 2}) {
        SCOPED_TRACE(start_ns);
        const uint64_t stop_ns = start_ns + 150 * kF + 999;
        const std::string mkv = temp_path("beeps.mkv"), mp4 = temp_path("beeps.mp4");
        const RecordedRun a = record_beeps(mkv, start_ns, stop_ns, true);
        const RecordedRun b = record_beeps(mp4, start_ns, stop_ns, true);
        const testing_support::DecodedSound flac = sound_of(mkv), aac = sound_of(mp4);
        // The first frame is presented at start_ns, in its refresh.
        const uint64_t first = pc::samples_due(start_ns / kF * kF);
        const uint64_t end = pc::samples_due(a.end_refresh * kF);
        ASSERT_LE(end, a.machine_samples.size() + pc::kSampleHz);
        ASSERT_EQ(flac.samples.size(), end - first);
        const size_t made = std::min<size_t>(a.machine_samples.size(), end) - first;
        EXPECT_TRUE(std::equal(flac.samples.begin(), flac.samples.begin() + ptrdiff_t(made),
                               a.machine_samples.begin() + ptrdiff_t(first)))
            << "from sample " << first;
        EXPECT_TRUE(std::all_of(flac.samples.begin() + ptrdiff_t(made), flac.samples.end(),
                                [](int16_t v) { return v == 0; }))
            << "silence to the last frame's end";
        EXPECT_EQ(flac.start_seconds, 0.0);
        EXPECT_TRUE(a.machine_samples == b.machine_samples) << "the same run twice";
        const double priming = -aac.start_seconds * pc::kSampleHz;
        EXPECT_NEAR(priming, 1024, 1e-6);
        EXPECT_NEAR(double(aac.samples.size()) - priming, double(end - first), 1024);
        ::unlink(mkv.c_str());
        ::unlink(mp4.c_str());
    }
}

// A host that plays no sound and a recording started after the machine: the
// track is there, silent, as long as the picture.
TEST(VideoSound, AMachineMakingNoSoundGetsASilentTrackAsLongAsThePicture) {
    const std::string mkv = temp_path("silent.mkv");
    const RecordedRun run = record_beeps(mkv, 3 * kF + 7, 90 * kF, false);
    EXPECT_TRUE(run.machine_samples.empty());
    const testing_support::DecodedSound flac = sound_of(mkv);
    EXPECT_EQ(flac.samples.size(), pc::samples_due(run.end_refresh * kF) - pc::samples_due(3 * kF));
    EXPECT_TRUE(
        std::all_of(flac.samples.begin(), flac.samples.end(), [](int16_t v) { return v == 0; }));
    ::unlink(mkv.c_str());
}

// A frame on screen for a minute is written again each second, so that in
// the file the picture is never more than a second or so behind the sound a
// player reads beside it.
TEST(VideoSound, AFrameHeldForAMinuteStaysBesideItsSoundInTheFile) {
    for (const char* name : {"held.mkv", "held.mp4"}) {
        SCOPED_TRACE(name);
        const std::string path = temp_path(name);
        HeadlessHost headless;
        Kept kept(headless);
        RecordingHost recorded(kept, VideoSize{320, 240});
        std::string why;
        {
            pc::Machine machine(recorded, pc::MachineOptions{.paced = false});
            set_graphics(machine);
            ASSERT_TRUE(recorded.start(path, why)) << why;
            machine.present();
            machine.out(0x43, 0xB6);
            machine.out(0x42, 0x98);
            machine.out(0x42, 0x0A);
            machine.out(0x61, 3);
            machine.wait_until(60'000'000'000);  // a minute with nothing shown
            machine.present();
            ASSERT_TRUE(recorded.stop(why)) << why;
        }
        AVFormatContext* format = nullptr;
        ASSERT_EQ(avformat_open_input(&format, path.c_str(), nullptr, nullptr), 0);
        ASSERT_GE(avformat_find_stream_info(format, nullptr), 0);
        ASSERT_EQ(format->nb_streams, 2u);
        AVPacket* packet = av_packet_alloc();
        double picture = 0, furthest_ahead = 0;
        int frames = 0;
        while (av_read_frame(format, packet) >= 0) {
            const AVStream* s = format->streams[packet->stream_index];
            const double t = double(packet->pts) * s->time_base.num / s->time_base.den;
            if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
                picture = t;
                ++frames;
            } else {
                furthest_ahead = std::max(furthest_ahead, t - picture);
            }
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        avformat_close_input(&format);
        EXPECT_GE(frames, 60);
        EXPECT_LT(furthest_ahead, 2.5) << "seconds of sound before the picture that goes with it";
        ::unlink(path.c_str());
    }
}

// Before the first frame the last samples are kept; from it every sample
// passes on the machine's count: a gap becomes silence, a repeat is dropped.
TEST(SoundFromFirstFrame, StartsAtTheFirstFramesSampleAndKeepsTheCount) {
    SoundFromFirstFrame sound;
    std::vector<int16_t> ramp(5000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i);
    EXPECT_TRUE(sound.add(1000, ramp.data(), 3000).empty());
    EXPECT_TRUE(sound.add(4000, ramp.data() + 3000, 1000).empty());
    const std::vector<int16_t> first = sound.start(4500);  // in the kept samples
    ASSERT_EQ(first.size(), 500u);
    EXPECT_EQ(first.front(), 3500);
    const std::vector<int16_t> gap = sound.add(5100, ramp.data(), 10);
    ASSERT_EQ(gap.size(), 110u);
    EXPECT_EQ(gap[99], 0);
    EXPECT_EQ(gap[100], 0);  // ramp[0]
    EXPECT_EQ(gap[101], 1);
    const std::vector<int16_t> repeat = sound.add(5105, ramp.data(), 10);
    ASSERT_EQ(repeat.size(), 5u);
    EXPECT_EQ(repeat.front(), 5);
    EXPECT_EQ(sound.next(), 5115u);

    SoundFromFirstFrame later;
    EXPECT_TRUE(later.add(0, ramp.data(), 100).empty());
    EXPECT_TRUE(later.start(250).empty());  // the first sample still to come
    const std::vector<int16_t> from = later.add(100, ramp.data(), 200);
    ASSERT_EQ(from.size(), 50u);
    EXPECT_EQ(from.front(), 150);
}

}  // namespace
}  // namespace host

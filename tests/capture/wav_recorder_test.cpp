// A recording of the sound, read back: the header a player reads, and every
// sample the machine made, in order, from the recording host.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/capture/recording_host.h"
#include "host/capture/wav_recorder.h"
#include "host/headless/headless_host.h"
#include "pc/forwarding_host.h"
#include "pc/machine.h"

namespace {

// The process id keeps test processes running at the same time from sharing a file.
std::string temp_path(const std::string& name) {
    return testing::TempDir() + "wav_recorder_" + std::to_string(::getpid()) + "_" + name;
}

// Stream-buffer iterators take the bytes raw, skipping no whitespace. A file that can't be opened
// gives an empty vector, so callers check the size before indexing.
std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lowest byte first; the caller makes sure at + 3 is inside b. Each byte is widened to unsigned
// before its shift, so a top byte of 0x80 or more can't run into an int's sign bit.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
           uint32_t{b[at + 3]} << 24;
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

// Below the recording, what the machine handed over.
struct Kept final : pc::ForwardingHost {
    using ForwardingHost::ForwardingHost;
    // Copies the samples and passes nothing on to the host below; the copy is what the file is
    // compared with.
    void play_samples(const int16_t* samples, size_t count) override {
        kept.insert(kept.end(), samples, samples + count);
    }
    std::vector<int16_t> kept;
};

TEST(WavRecording, HoldsEverySampleTheMachineMadeUnderAPlayersHeader) {
    const std::string path = temp_path("tone.wav");
    host::HeadlessHost headless;
    Kept kept(headless);
    host::RecordingHost recorded(kept);
    std::string why;
    ASSERT_TRUE(recorded.start(path, why)) << why;
    {
        // The machine is gone before stop() is called, so whatever it hands over up to its end
        // counts in both the file and kept.
        pc::Machine machine(recorded, pc::MachineOptions{.paced = false});
        machine.out(0x43, 0xB6);
        // Low byte first, then high: 0x0A98 = 2712, and the timer's 1,193,182 Hz / 2712 is about
        // 440 Hz.
        machine.out(0x42, 0x98);  // 2712: 440 Hz
        machine.out(0x42, 0x0A);
        // Bit 0 opens timer 2's gate, bit 1 lets its output through to the speaker.
        machine.out(0x61, 3);
        machine.delay(700);
    }
    ASSERT_TRUE(recorded.stop(why)) << why;
    const auto b = read_file(path);
    // Stops here on a short file, as the reads below go up to byte 43.
    ASSERT_GE(b.size(), 44u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    // The RIFF size leaves out its own tag and size field, 8 bytes.
    EXPECT_EQ(le32(b, 4), b.size() - 8);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le32(b, 16), 16u);
    EXPECT_EQ(le16(b, 20), 1u);  // PCM
    EXPECT_EQ(le16(b, 22), 1u);  // mono
    EXPECT_EQ(le32(b, 24), 48'000u);
    // Bytes a second: 48,000 samples of 2 bytes.
    EXPECT_EQ(le32(b, 28), 96'000u);
    EXPECT_EQ(le16(b, 32), 2u);
    EXPECT_EQ(le16(b, 34), 16u);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    ASSERT_EQ(le32(b, 40), b.size() - 44);
    std::vector<int16_t> samples;
    for (size_t at = 44; at + 1 < b.size(); at += 2)
        samples.push_back(static_cast<int16_t>(le16(b, at)));
    // 700 ms at 48,000 Hz is 33,600 samples, give or take two.
    EXPECT_NEAR(static_cast<double>(samples.size()), 0.7 * 48'000, 2.0);
    EXPECT_TRUE(samples == kept.kept);
    std::remove(path.c_str());
}

TEST(WavRecording, NoSoundMadeWritesNoFileAndSaysWhy) {
    const std::string path = temp_path("none.wav");
    host::WavRecorder recorder;
    std::string why;
    ASSERT_TRUE(recorder.open(path, why)) << why;
    EXPECT_FALSE(recorder.finish(0, why));
    EXPECT_NE(why.find("no sound was made"), std::string::npos) << why;
    EXPECT_NE(::access(path.c_str(), F_OK), 0) << "nothing written";
}

TEST(WavRecording, ADeviceThatFailsIsNamed) {
    host::WavRecorder recorder;
    std::string why;
    // Linux lets this device be opened but fails writes to it for lack of space, so the error can
    // only show after open().
    ASSERT_TRUE(recorder.open("/dev/full", why)) << why;
    const std::vector<int16_t> some(48'000, 100);
    recorder.add_samples(some.data(), some.size(), 0);
    EXPECT_FALSE(recorder.finish(0, why));
    EXPECT_NE(why.find("/dev/full"), std::string::npos) << why;
}

}  // namespace

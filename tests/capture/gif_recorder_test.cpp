// Recordings read back with giflib and compared with the frames the machine
// presented: pixels, colours and times.
#include "host/capture/gif_recorder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/capture/recording_host.h"
#include "pc/dos.h"
#include "pc/input_status.h"
#include "pc/machine.h"
#include "tests/capture/gif_decoder.h"
#include "tests/support/killed_outright.h"
#include "tests/support/pcx_files.h"

namespace host {
namespace {

constexpr uint64_t kMs = 1'000'000;

uint8_t expand(uint8_t v) {
    return static_cast<uint8_t>((v << 2) | (v >> 4));
}

struct Presented {
    CapturedFrame frame;
    uint64_t at_ns;
};

std::array<uint8_t, 768> shown_colours(const CapturedFrame& f) {
    std::array<uint8_t, 768> rgb{};
    for (int i = 0; i < 256; ++i) {
        const pc::DacColor c = f.dac[static_cast<size_t>(i & f.pixel_mask)];
        rgb[3 * i] = expand(c.r);
        rgb[3 * i + 1] = expand(c.g);
        rgb[3 * i + 2] = expand(c.b);
    }
    return rgb;
}

class Recording : public ::testing::Test {
protected:
    void SetUp() override {
        path = ::testing::TempDir() + "recording-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".gif";
        headless.on_present([this](const CapturedFrame& f, uint64_t) {
            presented.push_back({f, headless.virtual_clock().now_ns()});
        });
        std::string why;
        ASSERT_TRUE(recorded.start(path, why)) << why;
        machine = std::make_unique<pc::Machine>(recorded);
        dos::REGS regs;
        regs.ax = 0x0013;
        dos::int86(0x10, regs);
    }
    void TearDown() override {
        machine.reset();
        std::remove(path.c_str());
    }

    // Ends the recording and reads it back.
    std::vector<test::ShownFrame> finish() {
        std::string why;
        EXPECT_TRUE(recorded.stop(why)) << why;
        std::vector<test::ShownFrame> frames;
        EXPECT_TRUE(test::decode_gif(path, frames, why)) << why;
        return frames;
    }

    // Shows the frame drawn so far and sleeps one refresh, as a program's
    // keyboard poll does.
    // A frame loop's keyboard sample: the program asks the console, then reads the port.
    static void next_refresh() {
        (void)dos::kbhit();
        dos::inp(0x60);
    }

    static void fill_rows(int first, int count, uint8_t colour) {
        for (int y = first; y < first + count; ++y) {
            dos::far_fill(dos::video_frame() + static_cast<uint16_t>(y * 320), colour, 320);
        }
    }

    static void set_colour(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
        dos::outp(0x3C8, index);
        dos::outp(0x3C9, r);
        dos::outp(0x3C9, g);
        dos::outp(0x3C9, b);
    }

    // Every shown frame against the machine's: the one presented last at or
    // before the middle of the frame's first 20 ms slot.
    void expect_matches_presented(const std::vector<test::ShownFrame>& frames, uint64_t end_ns) {
        ASSERT_FALSE(presented.empty());
        const uint64_t start = presented.front().at_ns;
        uint64_t at_cs = 0;
        for (size_t i = 0; i < frames.size(); ++i) {
            const test::ShownFrame& shown = frames[i];
            EXPECT_GE(shown.delay_cs, 2) << i;
            EXPECT_EQ(shown.delay_cs % 2, 0) << i;
            const uint64_t middle = start + at_cs * 10 * kMs + 10 * kMs;
            size_t j = 0;
            while (j + 1 < presented.size() && presented[j + 1].at_ns <= middle) ++j;
            EXPECT_EQ(shown.pixels, presented[j].frame.pixels)
                << "gif frame " << i << " vs presented " << j;
            EXPECT_EQ(shown.colours, shown_colours(presented[j].frame)) << "gif frame " << i;
            at_cs += static_cast<uint64_t>(shown.delay_cs);
        }
        // The whole run, to the 20 ms slot.
        const uint64_t run_ms = (end_ns - start) / kMs;
        EXPECT_LE(at_cs * 10, run_ms + 20);
        EXPECT_GE(at_cs * 10 + 20, run_ms);
    }

    std::string path;
    HeadlessHost headless;
    RecordingHost recorded{headless};
    std::unique_ptr<pc::Machine> machine;
    std::vector<Presented> presented;
};

TEST_F(Recording, FramesAt70HzBecome50ASecondEachWithin10Ms) {
    for (int n = 0; n < 140; ++n) {  // two seconds, every frame different
        fill_rows(n % 200, 1, static_cast<uint8_t>(n + 1));
        next_refresh();
    }
    const uint64_t end = headless.virtual_clock().now_ns();
    const auto frames = finish();
    EXPECT_EQ(frames.size(), 100u);
    for (const auto& f : frames) EXPECT_EQ(f.delay_cs, 2);
    expect_matches_presented(frames, end);
    // Only what changed is written once the colours stay: here one row.
    EXPECT_EQ(frames[0].height, 200);
    EXPECT_EQ(frames[5].height, 1);
    // A frame shown is never more than 10 ms off its machine time.
    size_t j = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        while (j < presented.size() && presented[j].frame.pixels != frames[i].pixels) ++j;
        ASSERT_LT(j, presented.size()) << i;
        const int64_t off =
            static_cast<int64_t>(i * 20 * kMs) - static_cast<int64_t>(presented[j].at_ns);
        EXPECT_LE(std::abs(off), static_cast<int64_t>(10 * kMs)) << i;
    }
}

TEST_F(Recording, RepeatedFramesAreMergedWithTheirDelaysAdded) {
    fill_rows(0, 200, 3);
    for (int n = 0; n < 70; ++n) next_refresh();
    fill_rows(50, 10, 4);
    for (int n = 0; n < 35; ++n) next_refresh();
    const uint64_t end = headless.virtual_clock().now_ns();
    const auto frames = finish();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].delay_cs, 100);
    EXPECT_EQ(frames[1].delay_cs, 50);
    EXPECT_EQ(frames[1].top, 50);
    EXPECT_EQ(frames[1].height, 10);
    expect_matches_presented(frames, end);
}

TEST_F(Recording, AFrameWhoseColoursChangedGetsItsOwnTable) {
    fill_rows(0, 100, 7);
    fill_rows(100, 100, 200);
    set_colour(7, 63, 0, 0);
    for (int n = 0; n < 7; ++n) next_refresh();
    set_colour(7, 0, 63, 0);  // same pixels, other colours
    for (int n = 0; n < 7; ++n) next_refresh();
    set_colour(7, 63, 0, 0);  // the first colours again
    for (int n = 0; n < 7; ++n) next_refresh();
    dos::outp(0x3C6, 0x0F);  // the pixel mask: 200 shows as 8
    for (int n = 0; n < 7; ++n) next_refresh();
    const uint64_t end = headless.virtual_clock().now_ns();
    const auto frames = finish();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_FALSE(frames[0].own_table);
    EXPECT_TRUE(frames[1].own_table);
    EXPECT_EQ(frames[1].colours[7 * 3 + 1], 255);
    EXPECT_FALSE(frames[2].own_table);
    EXPECT_TRUE(frames[3].own_table);
    EXPECT_EQ(frames[3].pixels[150 * 320], 200);  // indexes are kept; the table shows the mask
    EXPECT_EQ(frames[3].height, 200);             // new colours: the whole frame again
    expect_matches_presented(frames, end);
}

TEST_F(Recording, ARunShorterThanASlotStillShowsItsFrame) {
    fill_rows(0, 200, 9);
    machine->present();
    const auto frames = finish();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].delay_cs, 2);
    EXPECT_EQ(frames[0].pixels[0], 9);
}

TEST(GifRecorder, ADelayLongerThanTheFieldHoldsIsSplit) {
    const std::string path = ::testing::TempDir() + "long-" + std::to_string(::getpid()) + ".gif";
    std::array<uint8_t, 320 * 200> pixels{};
    pixels[123] = 5;
    std::array<pc::DacColor, 256> dac{};
    GifRecorder recorder;
    std::string why;
    ASSERT_TRUE(recorder.open(path, why)) << why;
    recorder.add({pixels.data(), &dac, 0xFF}, 1'000);
    ASSERT_TRUE(recorder.finish(1'000 + 700'000 * kMs, why)) << why;  // 700 s
    std::vector<test::ShownFrame> frames;
    ASSERT_TRUE(test::decode_gif(path, frames, why)) << why;
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].delay_cs + frames[1].delay_cs, 70'000);
    EXPECT_EQ(frames[1].pixels, frames[0].pixels);
    EXPECT_EQ(frames[1].width * frames[1].height, 1);
    std::remove(path.c_str());
}

TEST(GifRecorder, WithoutFramesNoFileIsLeft) {
    const std::string path = ::testing::TempDir() + "empty-" + std::to_string(::getpid()) + ".gif";
    GifRecorder recorder;
    std::string why;
    ASSERT_TRUE(recorder.open(path, why)) << why;
    EXPECT_FALSE(recorder.finish(0, why));
    EXPECT_NE(why.find("no frame"), std::string::npos) << why;
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
}

std::string contents_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// A frame of one colour, changing with `n` so that every slot writes an image.
struct TestFrame {
    explicit TestFrame(int n) {
        pixels.fill(static_cast<uint8_t>(n));
        for (size_t i = 0; i < 256; ++i) dac[i] = {uint8_t(i & 63), uint8_t(n & 63), 0};
    }
    pc::Frame frame() const { return {pixels.data(), &dac, 0xFF}; }
    std::array<uint8_t, 320 * 200> pixels{};
    std::array<pc::DacColor, 256> dac{};
};

// What was at the path before a recording stays when the recording shows no
// frame, whatever the path names: a file, a FIFO, a device.
TEST(GifRecorder, AnEndWithoutFramesLeavesWhatWasThere) {
    const std::string base = ::testing::TempDir() + "kept-" + std::to_string(::getpid());
    const std::string file = base + ".gif", fifo = base + ".fifo";
    std::ofstream(file) << "an earlier recording";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const int reader = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);  // so the open does not wait
    // As root, a null device of our own: a fault would remove it, not the system's.
    std::string device = "/dev/null";
    if (::geteuid() == 0 && ::mknod((base + ".null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        device = base + ".null";
    for (const std::string& path : {file, fifo, device}) {
        GifRecorder recorder;
        std::string why;
        ASSERT_TRUE(recorder.open(path, why)) << why;
        EXPECT_FALSE(recorder.finish(0, why));
        EXPECT_EQ(why, "no frame was shown, so " + path + " was not written");
    }
    EXPECT_EQ(contents_of(file), "an earlier recording");
    struct stat st {};
    EXPECT_TRUE(::stat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    EXPECT_TRUE(::stat(device.c_str(), &st) == 0 && S_ISCHR(st.st_mode));
    ::close(reader);
    std::remove(file.c_str());
    std::remove(fifo.c_str());
    if (device != "/dev/null") std::remove(device.c_str());
}

TEST(GifRecorder, AFullDiskIsNamedWhenTheRecordingEnds) {
    GifRecorder recorder;
    std::string why;
    ASSERT_TRUE(recorder.open("/dev/full", why)) << why;
    for (int n = 0; n < 50; ++n) recorder.add(TestFrame(n).frame(), uint64_t(n) * 20 * kMs);
    EXPECT_FALSE(recorder.finish(50 * 20 * kMs, why));
    EXPECT_EQ(why, "cannot write /dev/full: " + std::string(std::strerror(ENOSPC)));
}

// Killed outright half way through, a recording leaves the earlier file of its
// name as it was: the frames so far went to a temporary file beside it, which
// ends after a whole image (with the trailer a finished file has, it decodes).
TEST(GifRecorder, KilledMidRecordingTheEarlierFileStaysAndTheTemporaryEndsAfterAWholeImage) {
    const testing_support::ScratchDir folder;
    const std::string path = folder.file("killed.gif");
    std::ofstream(path) << "the recording to keep";
    ASSERT_TRUE(testing_support::kill_outright_in([&](const testing_support::KilledHere& killed) {
        GifRecorder recorder;
        std::string why;
        if (!recorder.open(path, why)) return;
        for (int n = 0; n < 100; ++n) recorder.add(TestFrame(n).frame(), uint64_t(n) * 20 * kMs);
        killed();
    }));
    EXPECT_EQ(contents_of(path), "the recording to keep");

    std::vector<std::string> temporaries;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        if (entry.path().filename().string().starts_with(".killed.gif."))
            temporaries.push_back(entry.path().string());
    }
    ASSERT_EQ(temporaries.size(), 1u);
    const std::string ended = folder.file("ended.gif");
    std::ofstream(ended, std::ios::binary) << contents_of(temporaries[0]) << ';';
    std::vector<test::ShownFrame> frames;
    std::string why;
    ASSERT_TRUE(test::decode_gif(ended, frames, why)) << why;
    ASSERT_GT(frames.size(), 10u);  // the images written before the last block
    for (size_t n = 0; n < frames.size(); ++n) {
        const TestFrame want(static_cast<int>(n));
        EXPECT_EQ(frames[n].pixels, want.pixels) << n;
        EXPECT_EQ(frames[n].colours[3 * 5 + 1], expand(uint8_t(n & 63))) << n;
    }
}

TEST(GifRecorder, AFileThatCannotBeCreatedSaysWhy) {
    GifRecorder recorder;
    std::string why;
    EXPECT_FALSE(recorder.open("/nonexistent-folder/run.gif", why));
    EXPECT_NE(why.find("cannot create /nonexistent-folder/run.gif"), std::string::npos) << why;
    EXPECT_FALSE(recorder.is_open());
}

}  // namespace
}  // namespace host

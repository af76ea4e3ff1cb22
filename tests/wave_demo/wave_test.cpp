/*
 * Runs the wave demo whole on a headless host and compares the frames it presents with frames
 * computed here from the sine formula. The fixture writes a test picture into a scratch folder,
 * makes that the working directory, and restart() builds a host and a machine whose present
 * callback drives the test. For each demo frame the callback runs check, then the keys scripted
 * for that frame, then Esc once stop_after is reached. It reads those three members when a frame
 * arrives, so a test may set them after SetUp() but before run(). wave::SPEED is a global that
 * outlives a machine, so tests that depend on it set it first.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "gfx/video/video.h"
#include "wave_demo/wave.h"
#include "tests/support/headless_machine.h"
#include "tests/support/pcx_files.h"

namespace {

using Pixels = std::array<uint8_t, 64000>;

// The wave as the demo must draw it, computed here from first principles.
int sine_table(int degrees) {
    // The cast drops the fraction toward zero on both sides: 127 * sin(1°) is 2.2 and gives 2, and
    // 359° gives -2, not -3.
    return static_cast<int>(127.0 * std::sin(degrees * M_PI / 180.0));
}

// Row y shows the picture row that lies `shift` rows away. At speed 105, row 88 of frame 0 has
// phase 89 and table value 126; 126 * 105 / 960 is 13, so it shows picture row 101.
Pixels expected_frame(const std::vector<uint8_t>& picture, long frame, int speed) {
    Pixels out{};
    for (int y = 0; y < 200; ++y) {
        const long phase = frame + y + 1;
        // Multiply first, then divide: the integer division also truncates toward zero, so small
        // products give no shift in either direction.
        const int shift = sine_table(static_cast<int>(phase % 360)) * speed / 960;
        const int source = y + shift;
        // Picture rows 0 and 199 are not used as sources; a row that would need them, or one
        // outside the picture, keeps the zeros of `out`.
        if (source >= 1 && source <= 198) {
            std::copy_n(&picture[source * 320], 320, &out[y * 320]);
        }
    }
    return out;
}

// Rows of colours that differ from row to row and across each row.
std::vector<uint8_t> test_picture() {
    std::vector<uint8_t> p(64000);
    // Values run from 1 to 207, so colour 0 can only mean a row left black, and neighbouring rows
    // differ by one, so a shift of a single row shows.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) p[y * 320 + x] = static_cast<uint8_t>((y + x / 40) % 255 + 1);
    return p;
}

class WaveDemo : public ::testing::Test {
protected:
    void SetUp() override {
        picture = test_picture();
        testing_support::write_file(
            dir.file("classifi.pcx"),
            testing_support::pcx_file(testing_support::rle_encode(picture, 320),
                                      testing_support::test_palette()));
        // getcwd returns the buffer itself on success and null on failure, so this compares
        // pointers, not text.
        ASSERT_EQ(::getcwd(previous_dir, sizeof previous_dir), previous_dir);
        // wave::main() takes no path, so the picture has to lie in the working directory.
        ASSERT_EQ(::chdir(dir.path().c_str()), 0);
        restart();
    }
    void TearDown() override {
        machine.reset();
        ASSERT_EQ(::chdir(previous_dir), 0);
    }
    // A fresh machine on a fresh host, for one run of the demo.
    void restart(pc::MachineOptions options = {}) {
        // The old machine was built on the old host, so it must go before that host is replaced.
        machine.reset();
        host = std::make_unique<host::HeadlessHost>();
        options.deadline_ns =
            24ull * 3600 * 1'000'000'000;  // a demo that never ends fails the test
        machine = std::make_unique<pc::Machine>(*host, options);
        // These globals outlive a machine; emptying them keeps one run's screens out of the next.
        gfx::physicalscreen = gfx::virtualscreen = {};
        // Present 0 is the loader's retrace wait; present n + 1 ends demo frame n.
        host->on_present([this](const host::CapturedFrame& f, uint64_t number) {
            if (number == 0) return;
            const long frame = static_cast<long>(number) - 1;
            // The check comes before the keys, so it sees the state the frame was drawn with, not
            // what this frame's keys will change.
            if (check) check(frame, f.pixels);
            if (auto k = keys.find(frame); k != keys.end()) k->second();
            if (frame == stop_after) host->press_esc();
            // With stop_after at 5 the guard acts from frame 106; a stop_after of -1 counts as 0
            // here.
            if (frame > std::max(stop_after, 0L) + 100) {  // never run away
                ADD_FAILURE() << "the demo did not stop";
                host->press_esc();
            }
        });
    }
    int16_t run() { return wave::main(); }

    testing_support::ScratchDir dir;
    char previous_dir[4096];
    std::vector<uint8_t> picture;
    std::unique_ptr<host::HeadlessHost> host;
    std::unique_ptr<pc::Machine> machine;
    // A value of -1 matches no frame, so the fixture then sends no Esc until the runaway guard
    // does.
    long stop_after = 0;  // Esc arrives at the end of this frame
    std::map<long, std::function<void()>>
        keys;  // scripted at the end of a frame, taken by the next
    std::function<void(long, const Pixels&)> check;
};

TEST_F(WaveDemo, SineTableTruncatesTowardZero) {
    wave::MakeSinCos();
    // 30° and 210° are the telling pair: the products are about 63.5 and -63.5, which rounding or
    // flooring would turn into other values.
    const std::pair<int, int> values[] = {{1, 2},    {3, 6},   {30, 63},   {45, 89},    {89, 126},
                                          {90, 127}, {180, 0}, {210, -63}, {270, -127}, {359, -2}};
    for (auto [degrees, value] : values) EXPECT_EQ(wave::sinT[degrees], value) << degrees;
}

TEST_F(WaveDemo, PrintsItsTextsWaitsForAKeyThenShowsThePicture) {
    host->type('x', 2'000'000'000);
    // Works on raw present numbers, because the fixture's check is not called for present 0.
    host->on_present([&](const host::CapturedFrame&, uint64_t number) {
        if (number == 0) {
            // The key is due at 2 s of virtual time; an earlier present 0 would mean the demo had
            // not waited for it.
            EXPECT_GE(host->virtual_clock().now_ns(), 2'000'000'000u);
        }
        if (number >= 1) host->press_esc();
    });
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(host->stdout_text(),
              "Zephalux Effect - Coded by KORVID (Velindro)\n"
              "PREMERE (+) o (-) per incrementare o decrementare la velocita.");
    EXPECT_EQ(host->mode_changes(), (std::vector{pc::VideoMode::Graphics, pc::VideoMode::Text}));
    // Colour registers hold 6 bits, so 8-bit 255 must have become 63.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(host->last_frame().dac[i].r, i >> 2);
}

TEST_F(WaveDemo, FramesFollowTheWaveForEachAmplitude) {
    const struct {
        // 7 and 8 lie on either side of the first visible movement: 127 * 7 is 889, under 960,
        // while 127 * 8 is 1016. 105 gives shifts of up to 13 rows.
        int speed;
        std::vector<long> frames;
    } cases[] = {
        {0, {0, 1, 90}},
        {7, {0, 45, 200}},
        {8, {0, 10, 100, 359}},
        {50, {0, 77}},
        {105, {0, 1, 2, 89, 269, 400}},
    };
    for (const auto& c : cases) {
        wave::SPEED = static_cast<int16_t>(c.speed);
        // The frame lists must ascend, since the last entry decides where the run stops.
        stop_after = c.frames.back();
        int checked = 0;
        check = [&](long frame, const Pixels& got) {
            if (std::find(c.frames.begin(), c.frames.end(), frame) == c.frames.end()) return;
            ++checked;
            EXPECT_TRUE(got == expected_frame(picture, frame, c.speed))
                << "SPEED " << c.speed << ", frame " << frame;
        };
        restart();
        EXPECT_EQ(run(), 0);
        // Without this count, a run that ended before the listed frames would pass unchecked.
        EXPECT_EQ(checked, static_cast<int>(c.frames.size())) << c.speed;
    }
}

TEST_F(WaveDemo, SmallAmplitudesStandStillWithTheEdgeRowsBlack) {
    wave::SPEED = 7;
    stop_after = 3;
    check = [&](long, const Pixels& got) {
        for (int x = 0; x < 320; ++x) {
            ASSERT_EQ(got[x], 0);
            ASSERT_EQ(got[199 * 320 + x], 0);
        }
        // Covers rows 1 to 198, which must equal the picture unshifted.
        EXPECT_TRUE(std::equal(got.begin() + 320, got.begin() + 199 * 320, picture.begin() + 320));
    };
    EXPECT_EQ(run(), 0);
}

TEST_F(WaveDemo, AtEightOnlyThePeakRowsMoveByOne) {
    wave::SPEED = 8;
    stop_after = 0;
    check = [&](long frame, const Pixels& got) {
        int moved = 0;
        for (int y = 1; y < 199; ++y) {
            const int s = sine_table(static_cast<int>((frame + y + 1) % 360));
            // 120 * 8 is exactly 960 and moves a row by one; 119 * 8 is 952 and moves nothing.
            const int shift = std::abs(s) >= 120 ? (s > 0 ? 1 : -1) : 0;
            moved += shift != 0;
            // Column 0 is enough, as its colour is y + 1 and so names the row.
            EXPECT_EQ(got[y * 320], picture[(y + shift) * 320]) << y;
        }
        // Keeps the test from passing on a frame without peaks; in frame 0 the phases from 71 to
        // 109 degrees qualify.
        EXPECT_GT(moved, 0);
    };
    EXPECT_EQ(run(), 0);
}

// Keys typed at the end of frame 0 first count in frame 1. One key is taken per frame, even one
// without effect: 'a' then '+' from 30 gives 30, then 31.
TEST_F(WaveDemo, AmplitudeKeysOnePerFrameWithinTheLimits) {
    const struct {
        const char* name;
        int start;
        std::vector<uint8_t> typed;  // at the end of frame 0
        std::vector<int> speeds;     // in frames 1, 2, 3
    } cases[] = {
        {"+ raises", 10, {'+'}, {11, 11, 11}},
        {"- lowers", 10, {'-'}, {9, 9, 9}},
        {"+ at 105 stays", 105, {'+'}, {105, 105, 105}},
        {"- at 0 stays", 0, {'-'}, {0, 0, 0}},
        {"two + in one frame, one per frame", 20, {'+', '+'}, {21, 22, 22}},
        {"other keys are dropped", 30, {'a', '+'}, {30, 31, 31}},
    };
    for (const auto& c : cases) {
        wave::SPEED = static_cast<int16_t>(c.start);
        stop_after = 3;
        keys = {{0, [&] {
                     for (uint8_t k : c.typed) host->type(k);
                 }}};
        std::vector<int> seen;
        check = [&](long frame, const Pixels&) {
            // Frame 0 is left out because its check runs before the keys are typed.
            if (frame >= 1) seen.push_back(wave::SPEED);
        };
        restart();
        EXPECT_EQ(run(), 0) << c.name;
        EXPECT_EQ(seen, c.speeds) << c.name;
    }
}

TEST_F(WaveDemo, KeypadPlusAndMinusWorkToo) {
    wave::SPEED = 50;
    stop_after = 2;
    // Both minus presses wait at the end of frame 1, but frame 2 takes one of them, so the last
    // speed seen is 50, not 49.
    keys = {{0, [&] { host->key_down(0x4E, '+'); }}, {1, [&] {
                                                          host->key_down(0x4A, '-');
                                                          host->key_down(0x4A, '-');
                                                      }}};
    std::vector<int> seen;
    check = [&](long, const Pixels&) { seen.push_back(wave::SPEED); };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(seen, (std::vector<int>{50, 51, 50}));
}

TEST_F(WaveDemo, EveryEscTapEndsTheLoop) {
    // Press and release arrive together, so Esc is already up again when the demo next looks.
    auto tap_esc = [this] {
        host->key_down(0x01, 27);
        host->key_up(0x01);
    };
    const struct {
        const char* name;
        bool paced;
        std::function<void()> keys;  // at the end of frame 1, in one pump
    } cases[] = {
        {"an Esc tap", true, tap_esc},
        {"a key then Esc", true,
         [&] {
             host->type('a');
             tap_esc();
         }},
        {"2000 keys then Esc", true,
         [&] {
             // At one key per frame these would hold Esc back for 2000 frames; the demo must still
             // stop after frame 1.
             for (int i = 0; i < 2000; ++i) host->type("+-ax"[i % 4]);
             tap_esc();
         }},
        {"an Esc tap, unpaced", false, tap_esc},
    };
    for (const auto& c : cases) {
        // A fallback: if the tap were missed, Esc at frame 5 would end the run and `last` would
        // show it.
        stop_after = 5;
        keys = {{1, c.keys}};
        long last = -1;
        check = [&](long frame, const Pixels&) { last = frame; };
        restart(pc::MachineOptions{.paced = c.paced});
        EXPECT_EQ(run(), 0) << c.name;
        EXPECT_EQ(last, 1) << c.name;  // the frame the keys came with is the last drawn
    }
}

TEST_F(WaveDemo, ClosingTheWindowEndsTheDemoNormally) {
    stop_after = -1;  // no Esc: the window is closed instead
    keys = {{2, [&] { host->close_window(); }}};
    long last = -1;
    check = [&](long frame, const Pixels&) { last = frame; };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(last, 2);
    EXPECT_EQ(machine->mode(), pc::VideoMode::Text);
}

TEST_F(WaveDemo, PhaseCounterWrapDoesNotChangeTheWave) {
    // The 16-bit phase would pass 32767 in frame 32568.
    wave::SPEED = 105;
    // In frame 32568 row 199 has phase 32768, which is 8 modulo 360; wrapped to -32768 it would
    // give -8 and mirror the shift. The window starts eight frames earlier.
    const long first = 32560, last = 32580;
    stop_after = last;
    int checked = 0;
    check = [&](long frame, const Pixels& got) {
        if (frame < first) return;
        ++checked;
        ASSERT_TRUE(got == expected_frame(picture, frame, 105)) << frame;
    };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(checked, last - first + 1);
}

TEST_F(WaveDemo, MissingPictureGivesTheMessageAndABlackWave) {
    std::filesystem::remove(dir.file("classifi.pcx"));
    // The heap hands out blocks as they were left: make the buffer's block dirty first.
    const dos::far_ptr<uint8_t> dirty = dos::farmalloc(0x10000);
    ASSERT_EQ(dirty, dos::far_ptr<uint8_t>(0x1000, 0));
    // 0x5A is not black, so leftovers reaching the screen would fail the check below.
    dos::far_fill(dirty, 0x5A, 0x10000);
    dos::farfree(dirty);
    wave::SPEED = 105;
    stop_after = 2;
    check = [&](long, const Pixels& got) {
        EXPECT_TRUE(std::all_of(got.begin(), got.end(), [](uint8_t p) { return p == 0; }));
    };
    EXPECT_EQ(run(), 0);
    EXPECT_NE(host->stdout_text().find("Errore: Impossibile trovare il file : classifi.pcx"),
              std::string::npos);
}

// The refused allocation must come before the texts and the mode change, so the run leaves no
// output at all.
TEST_F(WaveDemo, NoMemoryForTheBufferEndsWithStatusOneAndNothingShown) {
    machine->heap().fail_next();
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(host->stdout_text(), "");
    EXPECT_TRUE(host->mode_changes().empty());
}

}  // namespace

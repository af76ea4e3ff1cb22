// The inspector's view of a run: a snapshot of the machine at each frame the
// program presents, while the inspector is open, and nothing the program sees
// changed by it.
#include "host/sdl2/snapshot_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/sdl2/frame_rate.h"
#include "pc/dos.h"
#include "pc/input_status.h"
#include "pc/machine.h"

namespace host {
namespace {

// The rate tests draw nothing between presents, and in text mode an unchanged screen is not shown
// again, so they need graphics mode for each present to count.
void set_mode_13h() {
    dos::REGS regs;
    regs.ax = 0x0013;
    dos::int86(0x10, regs);
}

// A program that changes register `frame` at each of its frames.
void paint_frames(pc::Machine& machine, HeadlessHost& headless, int frames) {
    dos::REGS regs;
    regs.ax = 0x0013;
    dos::int86(0x10, regs);
    for (int frame = 1; frame <= frames; ++frame) {
        // Pixel, register and value all follow the frame number: frame 2 sets pixel 2 to 2 and
        // register 2 to (2, 3, 4), so each snapshot can be told from its neighbours.
        dos::video_frame()[uint16_t(frame)] = uint8_t(frame);
        dos::outp(0x3C8, uint8_t(frame));
        for (int c = 0; c < 3; ++c) dos::outp(0x3C9, uint8_t(frame + c));
        machine.present();
        // One refresh passes after each present, so the three frames fall on refreshes 0, 1 and 2.
        headless.virtual_clock().advance(pc::RetraceTiming::kFrameNs);
    }
}

TEST(Inspector, SeesEachPresentedFrameAndChangesNothingTheProgramSees) {
    struct Seen {
        uint64_t at_ns;
        std::vector<uint8_t> pixels;
    };
    // Runs the same program with the inspector open or closed and returns what the host below was
    // given, with the clock's time at each present. The two runs differ only in the link's state,
    // so a difference in the result comes from the inspector.
    const auto run = [](bool open, std::vector<pc::MachineSnapshot>* snapshots) {
        HeadlessHost headless;
        std::vector<Seen> seen;
        headless.on_present([&](const CapturedFrame& f, uint64_t) {
            seen.push_back({headless.virtual_clock().now_ns(), {f.pixels.begin(), f.pixels.end()}});
        });
        MachineWindowLink link;
        link.set_open(open);
        uint64_t taken = 0;
        link.on_publish([&] {
            if (auto s = link.take_if_newer(taken)) snapshots->push_back(*s);
        });
        // The inspected host stands between the machine and the headless one. It refers to both
        // headless and link, so it is declared after them and goes before them.
        SnapshotHost inspected(headless, link);
        pc::Machine machine(inspected);
        paint_frames(machine, headless, 3);
        return seen;
    };
    std::vector<pc::MachineSnapshot> none, snapshots;
    const std::vector<Seen> closed = run(false, &none), opened = run(true, &snapshots);
    EXPECT_TRUE(none.empty()) << "a closed inspector is given nothing";
    // ASSERT, because the loop indexes both lists by the length of one.
    ASSERT_EQ(closed.size(), opened.size());
    for (size_t i = 0; i < closed.size(); ++i) {
        EXPECT_EQ(closed[i].at_ns, opened[i].at_ns) << i;
        EXPECT_TRUE(closed[i].pixels == opened[i].pixels) << i;
    }
    ASSERT_EQ(snapshots.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const pc::MachineSnapshot& s = snapshots[i];
        const uint8_t frame = uint8_t(i + 1);
        // Frames are counted from 1 and refreshes from 0: the first present comes before the clock
        // has moved.
        EXPECT_EQ(s.frames_presented, i + 1);
        EXPECT_EQ(s.refresh, i);
        EXPECT_EQ(s.dac[frame].r, frame);
        EXPECT_EQ(s.dac[frame].b, frame + 2);
        EXPECT_EQ(s.screen[frame], frame);
        EXPECT_TRUE(s.changed[frame]);
        // The first frame also shows the mode set's palette as changed.
        if (i > 0) {
            EXPECT_EQ(s.changed.count(), 1u) << "only this frame's register changed";
        }
        // The trace shows port values as two hex digits; the leading 0 written here holds only
        // while frame is a single digit.
        EXPECT_NE(s.trace.find(" out 03C8 0" + std::to_string(frame)), std::string::npos);
    }
}

// The frames a second the inspector reads, on the machine's clock: a program
// presenting at the refresh reads 70.1 (it once read 0.0 while the demo ran at
// 70), whatever the window took of the snapshots.
TEST(Inspector, ReadsTheFramesASecondTheProgramPresents) {
    struct Case {
        const char* what;
        int frames;
        uint64_t refreshes_apart;  // between presents (0: two in one refresh)
        std::optional<double> reads;
    };
    // A refresh lasts about 14.27 ms, so the first two cases read about 70.09 and 35.04. Seventeen
    // frames span 16 refreshes, about 228 ms, which is still under a quarter second and gives no
    // rate. Seventy refreshes are just under a second and still read, about 1.001; 141 are just
    // over two seconds and do not.
    const Case cases[] = {
        {"every refresh", 150, 1, 1e9 / double(pc::RetraceTiming::kFrameNs)},
        {"every second refresh", 150, 2, 0.5e9 / double(pc::RetraceTiming::kFrameNs)},
        {"one frame", 1, 1, std::nullopt},
        {"two frames in one refresh, then paused", 2, 0, std::nullopt},
        {"the first quarter second", 17, 1, std::nullopt},
        {"one a second", 5, 70, 1e9 / (70.0 * double(pc::RetraceTiming::kFrameNs))},
        {"a frame every 2 s", 4, 141, std::nullopt},
    };
    for (const Case& c : cases) {
        HeadlessHost headless;
        MachineWindowLink link;
        link.set_open(true);
        uint64_t taken = 0;
        std::shared_ptr<const pc::MachineSnapshot> last;
        link.on_publish([&] {
            // Only the newest snapshot matters here: its rate rests on the frames presented up to
            // then.
            if (auto s = link.take_if_newer(taken)) last = s;
        });
        SnapshotHost inspected(headless, link);
        pc::Machine machine(inspected);
        set_mode_13h();
        for (int frame = 0; frame < c.frames; ++frame) {
            machine.present();
            // With refreshes_apart 0 the clock stands still, so both presents carry the same time.
            headless.virtual_clock().advance(c.refreshes_apart * pc::RetraceTiming::kFrameNs);
        }
        ASSERT_TRUE(last) << c.what;
        EXPECT_EQ(last->frames_presented, uint64_t(c.frames)) << c.what;
        // ASSERT, so that the snapshot's rate is known to be there before it is dereferenced
        // below.
        ASSERT_EQ(last->frames_per_second.has_value(), c.reads.has_value()) << c.what;
        if (c.reads) {
            EXPECT_NEAR(*last->frames_per_second, *c.reads, 0.01) << c.what;
        }
    }
}

// Opened late, the inspector reads the rate at once: frames are counted while it is closed.
TEST(Inspector, ReadsTheRateFromItsFirstSnapshot) {
    HeadlessHost headless;
    MachineWindowLink link;
    uint64_t taken = 0;
    std::vector<pc::MachineSnapshot> seen;
    link.on_publish([&] {
        if (auto s = link.take_if_newer(taken)) seen.push_back(*s);
    });
    SnapshotHost inspected(headless, link);
    pc::Machine machine(inspected);
    set_mode_13h();
    for (int frame = 0; frame < 100; ++frame) {
        if (frame == 90) link.set_open(true);
        machine.present();
        headless.virtual_clock().advance(pc::RetraceTiming::kFrameNs);
    }
    // Opened before the present of frame 90, the link is given frames 90 to 99.
    ASSERT_EQ(seen.size(), 10u);
    // A rate needs more than one frame, so the first snapshot can have one only if the 90 frames
    // before it were counted.
    ASSERT_TRUE(seen.front().frames_per_second);
    EXPECT_NEAR(*seen.front().frames_per_second, 70.086, 0.01);
}

// Presents at one instant (--unpaced) have no rate; a clock set back starts again.
TEST(FrameRateOnTheMachineClock, NamesNoRateItCannotKnow) {
    FrameRate same_instant;
    // Ten frames over no time at all: a rate here would be a division by zero.
    for (int i = 0; i < 10; ++i) same_instant.presented(5);
    EXPECT_FALSE(same_instant.per_second());

    FrameRate set_back;
    set_back.presented(3'000'000'000);
    set_back.presented(4'000'000'000);
    // The times from before the step back no longer count, which leaves a single frame and no
    // interval to measure.
    set_back.presented(1'000'000'000);
    EXPECT_FALSE(set_back.per_second()) << "only the frame after the clock went back";

    FrameRate storm;  // more frames a second than kept: measured over what is kept
    // Frames 100,000 ns apart are 10,000 a second. Dividing all the frames presented by the time
    // the kept ones span would read about three times that.
    for (uint64_t i = 0; i < 3 * FrameRate::kMostKept; ++i) storm.presented(i * 100'000);
    ASSERT_TRUE(storm.per_second());
    EXPECT_NEAR(*storm.per_second(), 1e4, 0.01);
}

TEST(Inspector, InTextModeSeesTheTextScreenAtEachChange) {
    HeadlessHost headless;
    MachineWindowLink link;
    link.set_open(true);
    std::vector<pc::MachineSnapshot> snapshots;
    uint64_t taken = 0;
    link.on_publish([&] {
        if (auto s = link.take_if_newer(taken)) snapshots.push_back(*s);
    });
    SnapshotHost inspected(headless, link);
    {
        // The machine ends with this block, before the checks, so the snapshots must stand without
        // it, and whatever it published on ending would be in the count.
        pc::Machine machine(inspected);
        dos::puts("text");
        machine.present();
        machine.present();  // unchanged: not shown again
        dos::puts("more");
        machine.present();
        dos::REGS regs;
        regs.ax = 0x0013;
        dos::int86(0x10, regs);
        machine.present();
    }
    // Four presents give three snapshots, as the second one had nothing new to show.
    ASSERT_EQ(snapshots.size(), 3u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(snapshots[i].mode, pc::VideoMode::Text) << i;
        EXPECT_EQ(snapshots[i].frames_presented, i + 1);
        // The text screen also comes as a picture of the same size as a graphics frame.
        ASSERT_EQ(snapshots[i].text_reduced.size(), size_t{pc::kScreenBytes}) << i;
        // Still 't' in the second snapshot, because "more" goes on the line below and leaves the
        // first cell alone.
        EXPECT_EQ(snapshots[i].text_cells[0], 't');
    }
    EXPECT_NE(snapshots[0].text_reduced, snapshots[1].text_reduced) << "the second line drawn";
    EXPECT_EQ(snapshots[2].mode, pc::VideoMode::Graphics);
    EXPECT_TRUE(snapshots[2].text_reduced.empty()) << "in mode 13h, the frame";
}

}  // namespace
}  // namespace host

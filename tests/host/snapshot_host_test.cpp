// The inspector's view of a run: a snapshot of the machine at each frame the
// program presents, while the inspector is open, and nothing the program sees
// changed by it.
#include "host/sdl2/snapshot_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "pc/dos.h"
#include "pc/input_status.h"
#include "pc/machine.h"

namespace host {
namespace {

// A program that changes register `frame` at each of its frames.
void paint_frames(pc::Machine& machine, HeadlessHost& headless, int frames) {
    dos::REGS regs;
    regs.ax = 0x0013;
    dos::int86(0x10, regs);
    for (int frame = 1; frame <= frames; ++frame) {
        dos::video_frame()[uint16_t(frame)] = uint8_t(frame);
        dos::outp(0x3C8, uint8_t(frame));
        for (int c = 0; c < 3; ++c) dos::outp(0x3C9, uint8_t(frame + c));
        machine.present();
        headless.virtual_clock().advance(pc::RetraceTiming::kFrameNs);
    }
}

TEST(Inspector, SeesEachPresentedFrameAndChangesNothingTheProgramSees) {
    struct Seen {
        uint64_t at_ns;
        std::vector<uint8_t> pixels;
    };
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
        SnapshotHost inspected(headless, link);
        pc::Machine machine(inspected);
        paint_frames(machine, headless, 3);
        return seen;
    };
    std::vector<pc::MachineSnapshot> none, snapshots;
    const std::vector<Seen> closed = run(false, &none), opened = run(true, &snapshots);
    EXPECT_TRUE(none.empty()) << "a closed inspector is given nothing";
    ASSERT_EQ(closed.size(), opened.size());
    for (size_t i = 0; i < closed.size(); ++i) {
        EXPECT_EQ(closed[i].at_ns, opened[i].at_ns) << i;
        EXPECT_TRUE(closed[i].pixels == opened[i].pixels) << i;
    }
    ASSERT_EQ(snapshots.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const pc::MachineSnapshot& s = snapshots[i];
        const uint8_t frame = uint8_t(i + 1);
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
        EXPECT_NE(s.trace.find(" out 03C8 0" + std::to_string(frame)), std::string::npos);
    }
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
    ASSERT_EQ(snapshots.size(), 3u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(snapshots[i].mode, pc::VideoMode::Text) << i;
        EXPECT_EQ(snapshots[i].frames_presented, i + 1);
        ASSERT_EQ(snapshots[i].text_reduced.size(), size_t{pc::kScreenBytes}) << i;
        EXPECT_EQ(snapshots[i].text_cells[0], 't');
    }
    EXPECT_NE(snapshots[0].text_reduced, snapshots[1].text_reduced) << "the second line drawn";
    EXPECT_EQ(snapshots[2].mode, pc::VideoMode::Graphics);
    EXPECT_TRUE(snapshots[2].text_reduced.empty()) << "in mode 13h, the frame";
}

}  // namespace
}  // namespace host

// The inspector's watchpoints and palette strip without a display: what W
// sets on what the pointer is over, the list's removal by a click, which
// refresh each column of the strip shows, and the history the snapshots carry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/sdl2/machine_window_palette_strip.h"
#include "host/sdl2/machine_window_watches.h"
#include "host/sdl2/machine_window_layout.h"
#include "host/sdl2/snapshot_host.h"
#include "pc/dos.h"
#include "pc/input_status.h"
#include "pc/machine.h"

namespace host {
namespace {

using L = MachineWindowLayout;

pc::MachineSnapshot with_buffers() {
    pc::MachineSnapshot s;
    s.heap.push_back({0x1000, 100, "small", {}});  // not screen-sized: no picture
    s.heap.push_back({0x2000, 64000, "virtualscreen", std::vector<uint8_t>(64000)});
    s.heap.push_back({0x3000, 64000, "", std::vector<uint8_t>(64000)});
    return s;
}

// The point of picture `i` at (x, y), and of register `index`.
L::Hit pixel(int i, int x, int y) {
    return L::hit(L::picture(i).x + x, L::picture(i).y + y);
}
L::Hit colour(int index) {
    return L::hit(L::grid().x + index % 16 * L::kCell + 3, L::grid().y + index / 16 * L::kCell + 3);
}

TEST(InspectorWatches, WSetsAWatchpointOnWhatThePointerIsOver) {
    const pc::MachineSnapshot s = with_buffers();
    const struct {
        const char* what;
        L::Hit hit;
        const char* watch;  // nullptr: none
    } cases[] = {
        {"a colour register", colour(37), "dac 37"},
        {"a register's row of the history", L::hit(L::history().x + 3, L::history().y + 77),
         "dac 77"},
        {"a pixel of the frame", pixel(0, 10, 2), "write A000:028A+1"},
        {"a pixel of a named buffer", pixel(1, 0, 100), "block virtualscreen 7D00+1"},
        {"a pixel of an unnamed one", pixel(2, 319, 199), "write 3000:F9FF+1"},
        {"a picture not there", pixel(3, 0, 0), nullptr},
        {"the status panel", L::hit(L::status().x + 1, L::status().y + 1), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pc::Watchpoint w;
        EXPECT_EQ(watchpoint_at(c.hit, s, w), c.watch != nullptr);
        if (c.watch) {
            EXPECT_EQ(w.text(), c.watch);
        }
    }
}

TEST(InspectorWatches, TheListIsTheRunsAndAClickRemovesOne) {
    std::vector<pc::Watchpoint> run;
    MachineWindowLink link;
    link.set_watches({[&] { return run; }, [&](std::vector<pc::Watchpoint> l) { run = l; }});
    InspectorWatches watches(link);
    const pc::MachineSnapshot s = with_buffers();
    EXPECT_EQ(watches.set_at(colour(1), s), "watching dac 1");
    EXPECT_EQ(watches.set_at(colour(1), s), "already watched: dac 1");
    EXPECT_EQ(watches.set_at(pixel(0, 0, 0), s), "watching write A000:0000+1");
    ASSERT_EQ(run.size(), 2u);
    const int line = 16;
    // Row 0 is the title, rows 1 and 2 the last hit; the list starts at row 3.
    EXPECT_EQ(watches.click(L::watches().x + 5, L::watches().y + 1, line), "");
    EXPECT_EQ(watches.click(L::watches().x + 5, L::watches().y + 2 * line + 1, line), "");
    EXPECT_EQ(watches.click(L::watches().x + 5, L::watches().y + 4 * line + 1, line),
              "removed write A000:0000+1");
    ASSERT_EQ(run.size(), 1u);
    EXPECT_EQ(run[0].text(), "dac 1");
    EXPECT_EQ(watches.click(L::watches().x + 5, L::watches().y + 4 * line + 1, line), "");
}

TEST(PaletteStrip, EachColumnShowsARefreshTheNewestAtTheRight) {
    const struct {
        int column, width;
        uint64_t first;
        size_t held;
        int64_t refresh;
    } cases[] = {
        {9, 10, 100, 3, 102},  // fewer than the width: a column each, to the right
        {7, 10, 100, 3, 100},   {6, 10, 100, 3, -1},     // left of the oldest
        {0, 10, 100, 10, 100},  {0, 10, 100, 100, 109},  // ten a column: each the last of its ten
        {9, 10, 100, 100, 199}, {10, 10, 100, 100, -1}, {0, 10, 100, 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(strip_refresh_at(c.column, c.width, c.first, c.held), c.refresh)
            << c.column << " of " << c.width << ", " << c.held << " held";
    const L::Hit hit = L::hit(L::history().x + 4, L::history().y + 200);
    EXPECT_EQ(hit.kind, L::Hit::History);
    EXPECT_EQ(hit.index, 200);
    EXPECT_EQ(hit.column, 4);
}

TEST(PaletteStrip, SnapshotsCarryTheHistoryFromTheRunsStartAndAHitPublishesAtOnce) {
    HeadlessHost headless;
    MachineWindowLink link;  // closed until the third frame
    uint64_t taken = 0;
    std::vector<pc::MachineSnapshot> seen;
    link.on_publish([&] {
        if (auto s = link.take_if_newer(taken)) seen.push_back(*s);
    });
    SnapshotHost inspected(headless, link);
    pc::Machine machine(inspected);
    dos::REGS regs;
    regs.ax = 0x0013;
    dos::int86(0x10, regs);
    for (uint8_t frame = 1; frame <= 3; ++frame) {
        if (frame == 3) link.set_open(true);
        dos::outp(0x3C8, 0);
        for (int c = 0; c < 3; ++c) dos::outp(0x3C9, frame);
        machine.present();
        headless.virtual_clock().advance(2 * pc::RetraceTiming::kFrameNs);
    }
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_TRUE(seen[0].palette_history);
    const pc::PaletteHistory::Span span = seen[0].palette_history->span(seen[0].refresh);
    EXPECT_EQ(span.first, 0u);
    ASSERT_EQ(span.shown.size(), 5u) << "refreshes 0 to 4, those between holding the one before";
    const int reds[] = {1, 1, 2, 2, 3};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(span.shown[i][0].r, reds[i]) << i;

    link.set_open(false);
    inspected.publish_now();  // a hit: the window opens on this
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].dac[0].r, 3);
}

}  // namespace
}  // namespace host

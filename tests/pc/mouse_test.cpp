#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "pc/dos.h"
#include "pc/input_status.h"
#include "tests/support/headless_machine.h"

namespace {

dos::REGS mouse_call(uint16_t ax, uint16_t cx = 0, uint16_t dx = 0) {
    dos::REGS r;
    r.ax = ax, r.cx = cx, r.dx = dx;
    dos::int86(0x33, r);
    return r;
}

TEST(MouseDriver, ResetReportsPresenceAndButtons) {
    for (bool present : {true, false}) {
        host::HeadlessHost host;
        host.set_mouse(present);
        pc::Machine machine(host);
        const dos::REGS r = mouse_call(0);
        EXPECT_EQ(r.ax, present ? 0xFFFF : 0x0000) << present;
        if (present) {
            EXPECT_EQ(r.bx, 3);
        }
    }
}

class Mouse : public ::testing::Test {
protected:
    void SetUp() override {
        host.set_mouse(true);
        machine = std::make_unique<pc::Machine>(host);
        mouse_call(0);
    }
    host::HeadlessHost host;
    std::unique_ptr<pc::Machine> machine;
};

TEST_F(Mouse, ShowAndHideDriveTheHostsPointer) {
    EXPECT_FALSE(host.pointer_shown());
    mouse_call(1);
    EXPECT_TRUE(host.pointer_shown());
    mouse_call(2);
    mouse_call(2);
    mouse_call(1);
    EXPECT_FALSE(host.pointer_shown());  // hide calls nest
    mouse_call(1);
    EXPECT_TRUE(host.pointer_shown());
}

TEST_F(Mouse, PositionFollowsThePointerWithinTheRanges) {
    host.move_pointer(100, 50, 1);
    machine->pump();
    dos::REGS r = mouse_call(3);
    EXPECT_EQ(r.bx, 1);
    EXPECT_EQ(r.cx, 200);  // two driver units per pixel in mode 13h
    EXPECT_EQ(r.dx, 50);

    host.move_pointer(5, 6, 2);  // the driver asked for the buttons takes the news itself
    r = mouse_call(3);
    EXPECT_EQ(r.bx, 2);  // the right button; the left one's release shows at once
    EXPECT_EQ(r.cx, 10);
    host.move_pointer(100, 50, 0);
    machine->pump();

    mouse_call(7, 300, 20);  // reversed bounds are taken in order
    mouse_call(8, 60, 80);
    r = mouse_call(3);
    EXPECT_EQ(r.cx, 200);
    EXPECT_EQ(r.dx, 60);
    host.move_pointer(319, 199, 0);
    machine->pump();
    r = mouse_call(3);
    EXPECT_EQ(r.cx, 300);
    EXPECT_EQ(r.dx, 80);
}

// A program that polls the buttons once a frame: a click shorter than a frame
// reads pressed at the next poll, released at the one after; a held button
// reads pressed for as long as it is held.
TEST_F(Mouse, AClickBetweenTwoPollsIsSeenOnce) {
    constexpr uint64_t F = pc::RetraceTiming::kFrameNs;
    const struct {
        const char* name;
        std::vector<std::pair<uint64_t, uint8_t>> buttons;  // (when, mask)
        std::vector<uint16_t> polls;                        // BX at frames 1, 2, 3, 4
    } cases[] = {
        {"a 2 ms click", {{F + 5'000'000, 1}, {F + 7'000'000, 0}}, {0, 1, 0, 0}},
        {"a right click then a left one",
         {{F + 1'000'000, 2}, {F + 2'000'000, 0}, {2 * F + 1'000'000, 1}, {2 * F + 2'000'000, 0}},
         {0, 2, 1, 0}},
        {"held over two polls", {{F + 1'000'000, 1}, {3 * F + 1'000'000, 0}}, {0, 1, 1, 0}},
        {"released and pressed again between polls",
         {{F + 1'000'000, 1}, {2 * F + 1'000'000, 0}, {2 * F + 2'000'000, 1}},
         {0, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host::HeadlessHost clicks;
        clicks.set_mouse(true);
        pc::Machine m(clicks);
        mouse_call(0);
        for (const auto& [at, mask] : c.buttons) clicks.move_pointer(10, 10, mask, at);
        std::vector<uint16_t> seen;
        for (int frame = 0; frame < 4; ++frame) {
            dos::far_fill(dos::video_frame(), static_cast<uint8_t>(frame), 64000);
            (void)dos::inp(0x60);  // to the next refresh
            seen.push_back(mouse_call(3).bx);
        }
        EXPECT_EQ(seen, c.polls);
    }
}

TEST_F(Mouse, ResetRestoresTheRangesAndTheRatio) {
    mouse_call(7, 100, 200);
    mouse_call(8, 50, 60);
    mouse_call(0x0F, 4, 12);
    mouse_call(0);
    host.move_pointer(0, 0, 0);
    machine->pump();
    dos::REGS r = mouse_call(3);
    EXPECT_EQ(r.cx, 0);
    EXPECT_EQ(r.dx, 0);
    host.move_pointer(319, 199, 0);
    machine->pump();
    r = mouse_call(3);
    EXPECT_EQ(r.cx, 638);
    EXPECT_EQ(r.dx, 199);
    EXPECT_EQ(machine->mouse().mickeys_x(), 8);
    EXPECT_EQ(machine->mouse().mickeys_y(), 16);
}

TEST_F(Mouse, MickeyRatioIsKept) {
    mouse_call(0x0F, 4, 12);
    EXPECT_EQ(machine->mouse().mickeys_x(), 4);
    EXPECT_EQ(machine->mouse().mickeys_y(), 12);
}

}  // namespace

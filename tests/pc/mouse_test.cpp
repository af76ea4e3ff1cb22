#include <gtest/gtest.h>

#include "pc/dos.h"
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
        pc::HeadlessHost host;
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
    pc::HeadlessHost host;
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

TEST_F(Mouse, MickeyRatioIsKept) {
    mouse_call(0x0F, 4, 12);
    EXPECT_EQ(machine->mouse().mickeys_x(), 4);
    EXPECT_EQ(machine->mouse().mickeys_y(), 12);
}

}  // namespace

#include <gtest/gtest.h>

#include "pc/dos.h"
#include "tests/support/headless_machine.h"

namespace {

class GamePort : public testing_support::HeadlessMachine {
protected:
    // A loop that counts its reads while the axis bit is set, as programs did.
    int count_axis(uint8_t bit) {
        dos::outp(0x201, 0);
        int n = 0;
        while ((dos::inp(0x201) & bit) && n < 100000) ++n;
        return n;
    }
};

TEST_F(GamePort, AxesTimeByPositionAndButtonsReadLowWhenPressed) {
    auto& port = machine->game_port();
    port.plug(0, true);
    const struct {
        uint8_t x, y;
        int x_reads, y_reads;
    } cases[] = {
        {0, 255, 25, 1125},  // 24.2 µs .. 1124.2 µs, a read a microsecond
        {128, 128, 577, 577},
        {255, 0, 1125, 25},
    };
    for (const auto& c : cases) {
        port.set_position(0, c.x, c.y);
        EXPECT_EQ(count_axis(0x01), c.x_reads);
        EXPECT_EQ(count_axis(0x02), c.y_reads);
    }
    EXPECT_EQ(dos::inp(0x201) & 0xF0, 0xF0);
    port.set_buttons(0, true, false);
    EXPECT_EQ(dos::inp(0x201) & 0xF0, 0xE0);
    dos::REGS r;
    r.ax = 0x8400, r.dx = 0;
    dos::int86(0x15, r);
    EXPECT_EQ(r.ax & 0xF0, 0xE0);
    r.ax = 0x8400, r.dx = 1;
    dos::int86(0x15, r);
    EXPECT_EQ(r.ax, 255);
    EXPECT_EQ(r.bx, 0);
    EXPECT_EQ(r.cx, 0);  // stick B is not plugged in
}

TEST_F(GamePort, AStickNotPluggedInNeverTimesOut) {
    EXPECT_EQ(dos::inp(0x201), 0xFF);
    EXPECT_EQ(count_axis(0x01), 100000);
}

}  // namespace

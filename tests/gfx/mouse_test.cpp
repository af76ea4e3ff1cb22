/*
 * Drives the mouse routines on a headless machine and checks them from two sides: the interrupt
 * 0x33 calls left in the machine's trace, and the state of the driver and the host's pointer
 * afterwards. Each test calls start() before anything else, because it replaces the machine and
 * settles whether a mouse is present. Where calls are checked, tracing begins after that and just
 * before the routine, so the record holds the routine's own calls.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "gfx/util/mouse.h"
#include "tests/support/headless_machine.h"

namespace {

using namespace gfx;

class MouseRoutines : public testing_support::HeadlessMachine {
protected:
    // A machine with or without a mouse: the host says so when the machine is made.
    void start(bool with_mouse) {
        // The old machine goes first, then the host changes its answer, then the new machine is
        // built. Setting the answer after construction would come too late for it.
        machine.reset();
        host.set_mouse(with_mouse);
        machine = std::make_unique<pc::Machine>(host);
    }
    // Reduces the trace to the function number of each call. An event of another kind or on
    // another interrupt fails the test but is still listed, since a function that returns a value
    // can use EXPECT but not ASSERT.
    std::vector<uint16_t> driver_calls() const {
        std::vector<uint16_t> ax;
        for (const pc::TraceEvent& e : machine->trace().events()) {
            EXPECT_EQ(e.kind, pc::TraceEvent::Kind::Interrupt);
            EXPECT_EQ(e.port, 0x33);
            ax.push_back(e.value);
        }
        return ax;
    }
    // The reference belongs to the current machine, so one kept across start() would dangle.
    pc::MouseDriver& driver() { return machine->mouse(); }
};

TEST_F(MouseRoutines, EachMakesItsDriverCallsInOrder) {
    const struct {
        const char* name;
        std::function<void()> call;
        std::vector<uint16_t> functions;
    } cases[] = {
        {"load_mouse", [] { load_mouse(); }, {0x00}},
        {"mouse", mouse, {0x01}},
        {"nomouse", nomouse, {0x02}},
        {"set_mouselimits", [] { set_mouselimits(0, 639, 0, 199); }, {0x07, 0x08}},
        {"set_mousespeed", [] { set_mousespeed(8, 16); }, {0x0F}},
    };
    // The same list is expected in both rounds: no routine may skip its calls because the mouse is
    // absent.
    for (bool with_mouse : {true, false}) {
        for (const auto& c : cases) {
            start(with_mouse);
            machine->trace().start();
            c.call();
            EXPECT_EQ(driver_calls(), c.functions)
                << c.name << (with_mouse ? "" : " without a mouse");
        }
    }
}

TEST_F(MouseRoutines, LimitsAndSpeedPassTheirArgumentsInCxAndDx) {
    // Ranges given reversed too: the driver would put a swapped pair right, the
    // registers show what the routine passed.
    const struct {
        const char* name;
        std::function<void()> call;
        // Registers are listed as AX, BX, CX, DX. Negative arguments appear as their 16-bit
        // patterns: -10 is 0xFFF6, -3 is 0xFFFD and -32768 is 0x8000.
        std::vector<pc::Regs> in;
    } cases[] = {
        {"set_mouselimits",
         [] { set_mouselimits(3, 600, 7, 150); },
         {{0x07, 0, 3, 600}, {0x08, 0, 7, 150}}},
        {"set_mouselimits reversed",
         [] { set_mouselimits(600, 3, 150, 7); },
         {{0x07, 0, 600, 3}, {0x08, 0, 150, 7}}},
        {"set_mouselimits negative",
         [] { set_mouselimits(-10, 5, -3, 2); },
         {{0x07, 0, 0xFFF6, 5}, {0x08, 0, 0xFFFD, 2}}},
        {"set_mousespeed", [] { set_mousespeed(8, 16); }, {{0x0F, 0, 8, 16}}},
        {"set_mousespeed extremes",
         [] { set_mousespeed(32767, -32768); },
         {{0x0F, 0, 0x7FFF, 0x8000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(true);
        machine->trace().start();
        c.call();
        const auto& calls = machine->trace().interrupts();
        // Must stop the test on a mismatch, because the loop below indexes c.in by the number of
        // recorded calls.
        ASSERT_EQ(calls.size(), c.in.size());
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].number, 0x33);
            EXPECT_EQ(calls[i].in, c.in[i]) << "call " << i;
            EXPECT_EQ(calls[i].out, c.in[i]) << "call " << i;  // these functions return nothing
        }
    }
}

TEST_F(MouseRoutines, ResetReturnsInAxAndBx) {
    for (bool with_mouse : {true, false}) {
        SCOPED_TRACE(with_mouse ? "with a mouse" : "without a mouse");
        start(with_mouse);
        machine->trace().start();
        load_mouse();
        const auto& calls = machine->trace().interrupts();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].in, (pc::Regs{0x00, 0, 0, 0}));
        EXPECT_EQ(calls[0].out.ax, with_mouse ? 0xFFFF : 0x0000);
        // BX is checked only when the reset found a mouse; without one this test leaves its value
        // open.
        if (with_mouse) {
            EXPECT_EQ(calls[0].out.bx, 3);  // buttons
        }
    }
}

TEST_F(MouseRoutines, LoadMouseTellsWhetherADriverAnswers) {
    for (bool with_mouse : {true, false}) {
        start(with_mouse);
        EXPECT_EQ(load_mouse(), with_mouse ? 1 : 0);
    }
}

TEST_F(MouseRoutines, LoadMouseResetsTheDriver) {
    start(true);
    // Speed, limits and cursor are all moved off their reset values first. Limits of 0 to 10 would
    // also hold the cursor near the corner, so finding it at (320, 100) shows that the reset
    // placed it anew.
    set_mousespeed(3, 5);
    set_mouselimits(0, 10, 0, 10);
    mouse();
    ASSERT_EQ(load_mouse(), 1);
    EXPECT_EQ(driver().mickeys_x(), 8);
    EXPECT_EQ(driver().mickeys_y(), 16);
    EXPECT_EQ(driver().x(), 320);
    EXPECT_EQ(driver().y(), 100);
    EXPECT_FALSE(driver().cursor_shown());
}

TEST_F(MouseRoutines, MouseShowsAndNomouseHidesTheCursor) {
    start(true);
    load_mouse();
    mouse();
    EXPECT_TRUE(driver().cursor_shown());
    EXPECT_TRUE(host.pointer_shown());
    nomouse();
    EXPECT_FALSE(driver().cursor_shown());
    EXPECT_FALSE(host.pointer_shown());
}

TEST_F(MouseRoutines, LimitsGoHorizontalFirstThenVertical) {
    // The reset leaves the cursor at (320, 100); the limits clamp it, and then the
    // host's pointer at (px, py) pixels, two driver units per column.
    const struct {
        int16_t xmin, xmax, ymin, ymax;
        // Pointer column 319 becomes driver x 638, which limits of 400 to 500 cut to 500; rows are
        // not doubled, so 199 is cut to 180 by the vertical limits alone.
        int px, py;
        int16_t x_after, y_after, x_pointer, y_pointer;
    } cases[] = {
        {100, 200, 50, 60, 0, 0, 200, 60, 100, 50},
        {400, 500, 150, 180, 319, 199, 400, 150, 500, 180},
        {0, 639, 0, 199, 319, 199, 320, 100, 638, 199},
        {-10, 5, -3, 2, 0, 0, 5, 2, 0, 0},  // passed straight through, negative or not
    };
    for (const auto& c : cases) {
        start(true);
        load_mouse();
        set_mouselimits(c.xmin, c.xmax, c.ymin, c.ymax);
        EXPECT_EQ(driver().x(), c.x_after) << c.xmin << ".." << c.xmax;
        EXPECT_EQ(driver().y(), c.y_after) << c.ymin << ".." << c.ymax;
        host.move_pointer(c.px, c.py, 0);
        // The machine has to process the host's pointer move before the driver's position is read.
        machine->pump();
        EXPECT_EQ(driver().x(), c.x_pointer) << c.xmin << ".." << c.xmax;
        EXPECT_EQ(driver().y(), c.y_pointer) << c.ymin << ".." << c.ymax;
    }
}

TEST_F(MouseRoutines, SpeedGoesStraightToTheDriver) {
    // Zero, negative and extreme speeds must be stored as given, with neither clamping nor a
    // fallback to the defaults.
    const struct { int16_t x, y; } cases[] = {{4, 12}, {-1, 300}, {0, 0}, {32767, -32768}};
    for (const auto& c : cases) {
        start(true);
        load_mouse();
        set_mousespeed(c.x, c.y);
        EXPECT_EQ(driver().mickeys_x(), c.x);
        EXPECT_EQ(driver().mickeys_y(), c.y);
    }
}

}  // namespace

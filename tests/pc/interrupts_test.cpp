#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/bios_data.h"
#include "pc/dos.h"
#include "pc/pit.h"
#include "tests/support/headless_machine.h"

namespace {

using pc::Pit;
namespace bda = pc::bios_data;

// What the handlers below saw, in order: a name and the machine time.
struct Seen {
    std::string what;
    uint64_t at_ns;
    friend bool operator==(const Seen&, const Seen&) = default;
};
std::vector<Seen> g_seen;
dos::interrupt_handler g_old = nullptr;
bool g_chain = true;
bool g_end_interrupt = true;

uint64_t now() {
    return pc::Machine::current().clock().now_ns();
}
void program_tick() {
    g_seen.push_back({"08", now()});
    if (g_chain) {
        g_old();
    } else if (g_end_interrupt) {
        dos::outp(0x20, 0x20);
    }
}
void user_tick() {
    g_seen.push_back({"1C", now()});
}
void keyboard_byte() {
    const uint8_t b = dos::inp(0x60);
    char text[8];
    std::snprintf(text, sizeof text, "%02X", b);
    g_seen.push_back({text, now()});
    g_old();
}

class Interrupts : public testing_support::HeadlessMachine {
protected:
    void SetUp() override {
        HeadlessMachine::SetUp();
        g_seen.clear();
        g_chain = true;
        g_end_interrupt = true;
    }
    uint32_t bios_ticks() { return bda::read32(bda::kTimerTicks); }
    void set_timer(uint16_t divisor) {
        dos::outp(0x43, 0x34);  // channel 0, low then high, mode 2
        dos::outp(0x40, static_cast<uint8_t>(divisor));
        dos::outp(0x40, static_cast<uint8_t>(divisor >> 8));
    }
};

TEST_F(Interrupts, BiosCountsTicksFromMidnightAt18Point2Hz) {
    // The virtual clock starts at midnight: the count starts at 0.
    EXPECT_EQ(bios_ticks(), 0u);
    dos::delay(1000);
    EXPECT_EQ(bios_ticks(), 18u);  // 1 193 182 / 65536 = 18.2 in a second
    dos::delay(9000);
    EXPECT_EQ(bios_ticks(), 182u);
    dos::REGS r;
    r.ax = 0x0000;
    dos::int86(0x1A, r);
    EXPECT_EQ(uint32_t{r.cx} << 16 | r.dx, 182u);
}

TEST_F(Interrupts, TickCountRollsOverAtMidnight) {
    dos::REGS r;
    r.ax = 0x0100;
    r.cx = 0x0018;
    r.dx = 0x00AF;  // one tick before 1800B0h
    dos::int86(0x1A, r);
    dos::delay(60);  // one tick
    EXPECT_EQ(bios_ticks(), 0u);
    EXPECT_EQ(bda::read8(bda::kMidnight), 1);
    r.ax = 0x0000;
    dos::int86(0x1A, r);
    EXPECT_EQ(r.ax & 0xFF, 1);  // midnight passed, told once
    dos::int86(0x1A, r);
    EXPECT_EQ(r.ax & 0xFF, 0);
}

TEST_F(Interrupts, HandlersChainAtTheTicksOwnTimes) {
    g_old = dos::getvect(0x08);
    dos::setvect(0x08, program_tick);
    dos::setvect(0x1C, user_tick);
    set_timer(1193);  // from the next cycle: ticks every 1193 cycles
    const uint64_t start = Pit::cycle_at(now()) + 1;
    dos::delay(3);
    std::vector<Seen> expected;
    for (uint64_t k = 1; k <= 2; ++k) {
        const uint64_t at = Pit::ns_at(start + k * 1193);
        expected.push_back({"08", at});
        expected.push_back({"1C", at});  // the BIOS's handler, chained to, calls 1Ch
    }
    EXPECT_EQ(g_seen, expected);
    EXPECT_EQ(bios_ticks(), 2u);
    // Puts back the BIOS's: ticks go on without the program's handler.
    dos::setvect(0x08, nullptr);
    EXPECT_EQ(dos::getvect(0x08), dos::_dos_getvect(0x08));
    g_seen.clear();
    dos::delay(2);
    EXPECT_EQ(g_seen.size(), 2u);  // 1Ch only, at each of the next ticks
    for (const auto& s : g_seen) EXPECT_EQ(s.what, "1C");
}

// A key wait, a retrace wait and the keyboard port's pacing stop at each tick.
TEST_F(Interrupts, WaitsOfEveryKindRunTicksAtTheirTimes) {
    g_old = dos::getvect(0x08);
    dos::setvect(0x08, program_tick);
    g_chain = false;
    set_timer(1193);
    const uint64_t start = Pit::cycle_at(now()) + 1;
    host.key_down(0x1E, 'a', 5'000'000);
    EXPECT_EQ(dos::getch(), 'a');  // waits 5 ms
    while (!(dos::inp(0x3DA) & 8)) {
    }                // on to the retrace of frame 1, at 14.27 ms
    dos::inp(0x60);  // paced: on to frame 2, 28.5 ms
    ASSERT_GE(g_seen.size(), 28u);
    for (size_t k = 0; k < g_seen.size(); ++k) {
        EXPECT_EQ(g_seen[k].at_ns, Pit::ns_at(start + (k + 1) * 1193)) << k;
    }
}

TEST_F(Interrupts, ThousandHertzCountsExactlyOverTenSeconds) {
    uint32_t count = 0;
    static uint32_t* counter;
    counter = &count;
    dos::setvect(0x08, [] {
        ++*counter;
        dos::outp(0x20, 0x20);
    });
    set_timer(1193);
    dos::delay(10'000);
    // 10 s of 1 193 182 cycles, one tick every 1193 from the cycle after the write.
    EXPECT_EQ(count, (Pit::cycle_at(10'000'000'000) - 1) / 1193);
    EXPECT_EQ(count, 10001u);
}

// Handlers that do not end the interrupt hold off every tick after; a masked
// line or interrupts disabled hold them as one request, run when let through.
TEST_F(Interrupts, HeldOffTicksAreOneRequest) {
    g_old = dos::getvect(0x08);
    dos::setvect(0x08, program_tick);
    set_timer(1193);
    const struct {
        const char* name;
        void (*hold)();
        void (*release)();
        size_t during, after;
    } cases[] = {
        {"no end of interrupt", [] { g_chain = false, g_end_interrupt = false; },
         [] { dos::outp(0x20, 0x20); }, 1, 1},
        {"masked", [] { dos::outp(0x21, 0xB9); }, [] { dos::outp(0x21, 0xB8); }, 0, 1},
        {"disabled", [] { dos::disable(); }, [] { dos::enable(); }, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_chain = false;
        g_end_interrupt = true;
        dos::delay(5);
        g_seen.clear();
        c.hold();
        dos::delay(10);  // ten ticks fall due
        EXPECT_EQ(g_seen.size(), c.during);
        g_seen.clear();
        g_end_interrupt = true;
        c.release();
        EXPECT_EQ(g_seen.size(), c.after);  // the one request, at once
        g_seen.clear();
        dos::delay(3);
        EXPECT_GE(g_seen.size(), 3u);  // and ticks again as before
        EXPECT_LE(g_seen.size(), 4u);
    }
}

TEST_F(Interrupts, KeyboardHandlerSeesEveryByteOfABurst) {
    g_old = dos::getvect(0x09);
    dos::setvect(0x09, keyboard_byte);
    // A tap delivered in one burst and another key, all in one pump.
    host.key_down(0x1E, 'a');
    host.key_up(0x1E);
    host.key_down(0x01, 27);
    host.key_down(0xE0);  // an extended key's two bytes: each its own interrupt
    host.key_down(0x4B);
    dos::delay(1);
    std::vector<std::string> bytes;
    for (const auto& s : g_seen) bytes.push_back(s.what);
    EXPECT_EQ(bytes, (std::vector<std::string>{"1E", "9E", "01", "E0", "4B"}));
    // The handler's read of the port answers at once: the clock did not move
    // past the delay for it.
    EXPECT_EQ(now(), 1'000'000u);
    // The keystroke still reaches the key buffer through the BIOS.
    EXPECT_EQ(dos::getch(), 'a');
}

// A timer interrupt not yet ended holds back the keyboard's too, its line
// being less urgent; at each end the most urgent request waiting runs.
TEST_F(Interrupts, ALineInServiceHoldsBackTheLessUrgent) {
    dos::setvect(0x08, [] { g_seen.push_back({"08", now()}); });  // never ends its interrupt
    g_old = dos::getvect(0x09);
    dos::setvect(0x09, keyboard_byte);
    dos::delay(60);  // the BIOS's first tick, at 54.9 ms, taken and not ended
    ASSERT_EQ(g_seen.size(), 1u);
    host.key_down(0x1E, 'a');
    dos::delay(60);  // the key, and the tick at 109.8 ms, wait
    EXPECT_EQ(g_seen.size(), 1u);
    dos::outp(0x20, 0x20);
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[1].what, "08");  // the timer first, and not ended again
    dos::outp(0x20, 0x20);
    ASSERT_EQ(g_seen.size(), 3u);
    EXPECT_EQ(g_seen[2].what, "1E");
}

TEST_F(Interrupts, WithoutAHandlerPollingThePortSeesTheTapAsBefore) {
    host.key_down(0x1E, 'a');
    host.key_up(0x1E);
    EXPECT_EQ(dos::inp(0x60), 0x1E);  // the BIOS's own handler only looks
    EXPECT_EQ(dos::inp(0x60), 0x9E);
}

TEST_F(Interrupts, VectorsStartAsTheBiosAndNamesAgree) {
    const auto bios08 = dos::getvect(0x08);
    EXPECT_NE(bios08, dos::getvect(0x09));
    EXPECT_EQ(dos::getvect(0x1C), dos::getvect(0x60));  // both return at once
    dos::_dos_setvect(0x1C, user_tick);
    EXPECT_EQ(dos::getvect(0x1C), &user_tick);
    // A program's own call of a vector it took over runs its handler, with
    // interrupts off until it returns.
    dos::REGS r;
    dos::int86(0x1C, r);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].what, "1C");
    static bool enabled_inside;
    dos::setvect(0x1C, [] { enabled_inside = pc::Machine::current().interrupts_enabled(); });
    enabled_inside = true;
    dos::int86(0x1C, r);
    EXPECT_FALSE(enabled_inside);
    EXPECT_TRUE(machine->interrupts_enabled());
}

}  // namespace

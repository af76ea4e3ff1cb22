/*
 * Checks the palette routines by the port traffic they cause and by the colours that can be read
 * back. Expected event lists are built with out(), in() and append_write(), then compared whole
 * with the trace, so an extra, missing or reordered access fails. The remaining tests write
 * through one routine and read through read_pal, which ties the two directions together.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <iterator>
#include <ostream>
#include <type_traits>
#include <vector>

#include "gfx/palette/palette.h"
#include "pc/machine.h"
#include "tests/support/headless_machine.h"

namespace pc {
// Lives in the namespace of TraceEvent so that the test library finds it by argument-dependent
// lookup and prints readable events on a mismatch. The names are indexed by the numeric value of
// Kind, so their order must follow that enum.
static void PrintTo(const TraceEvent& e, std::ostream* os) {
    static const char* const kinds[] = {"in", "out", "int", "delay"};
    *os << kinds[static_cast<int>(e.kind)] << ' ' << std::hex << e.port << "h=" << std::dec
        << e.value;
}
}  // namespace pc

namespace {

using pc::TraceEvent;
using Kind = TraceEvent::Kind;

static_assert(std::is_same_v<gfx::TYPE_PALETTE, gfx::PAL>);
// The table test copies raw bytes into PAL entries and expects them on the data port as r, g, b,
// which holds only with this layout.
static_assert(offsetof(gfx::PAL, r) == 0 && offsetof(gfx::PAL, g) == 1 &&
              offsetof(gfx::PAL, b) == 2);

constexpr uint16_t kMask = 0x3C6, kReadIndex = 0x3C7, kWriteIndex = 0x3C8, kData = 0x3C9;

TraceEvent out(uint16_t port, uint8_t v) {
    return {Kind::Out, port, v};
}
TraceEvent in(uint16_t port, uint8_t v) {
    return {Kind::In, port, v};
}

// One register write is five events: mask, index, then the three components in the order the
// hardware takes them.
void append_write(std::vector<TraceEvent>& e, uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
    e.insert(e.end(), {out(kMask, 0xFF), out(kWriteIndex, index), out(kData, r), out(kData, g),
                       out(kData, b)});
}

class PaletteRegisters : public testing_support::HeadlessMachine {};

// colore and index are the same byte seen as signed and unsigned: -128 is index 128 and -1 is
// index 255.
struct RegisterCase {
    int8_t colore;
    int8_t r, g, b;
    uint8_t index;  // the byte expected on the index port
};

TEST_F(PaletteRegisters, ChangePalSendsItsBytesUnchanged) {
    const RegisterCase cases[] = {
        {0, 0, 0, 0, 0},          {5, 1, 2, 3, 5},     {127, 63, 63, 63, 127},
        {-128, 10, 20, 30, 128},  // indexes 128..255 pass through the signed byte
        {-1, 63, 0, 63, 255},     {9, 64, 127, -1, 9},  // above 63: no masking on the way out
        {10, -128, 100, -64, 10},
    };
    for (const RegisterCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "colore " << int{c.colore});
        // Tracing restarts for each case, since the expected list covers a single write.
        machine->trace().start();
        gfx::change_pal(c.colore, c.r, c.g, c.b);
        std::vector<TraceEvent> expected;
        append_write(expected, c.index, static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g),
                     static_cast<uint8_t>(c.b));
        EXPECT_EQ(machine->trace().events(), expected);
    }
}

TEST_F(PaletteRegisters, ReadPalGivesBackWhatChangePalWrote) {
    // Components stay within 0 to 63 here, the range of a six-bit colour register, so what is read
    // can equal what was written.
    const RegisterCase cases[] = {
        {0, 1, 2, 3, 0},      {1, 63, 0, 31, 1},     {127, 0, 63, 0, 127},
        {-128, 4, 5, 6, 128}, {-1, 62, 61, 60, 255},
    };
    for (const RegisterCase& c : cases) gfx::change_pal(c.colore, c.r, c.g, c.b);
    // Read back in the other order: every read must set its own index.
    for (auto it = std::rbegin(cases); it != std::rend(cases); ++it) {
        const RegisterCase& c = *it;
        SCOPED_TRACE(testing::Message() << "colore " << int{c.colore});
        machine->trace().start();
        // No case expects -1, so a component that read_pal leaves unset shows up.
        int8_t r = -1, g = -1, b = -1;
        gfx::read_pal(c.colore, &r, &g, &b);
        EXPECT_EQ(r, c.r);
        EXPECT_EQ(g, c.g);
        EXPECT_EQ(b, c.b);
        const std::vector<TraceEvent> expected = {
            out(kMask, 0xFF), out(kReadIndex, c.index), in(kData, static_cast<uint8_t>(c.r)),
            in(kData, static_cast<uint8_t>(c.g)), in(kData, static_cast<uint8_t>(c.b))};
        EXPECT_EQ(machine->trace().events(), expected);
    }
}

TEST_F(PaletteRegisters, SetPaletteWritesEveryRegisterFromZeroUp) {
    // A PAL table laid out byte for byte like a palette buffer; many values
    // above 63, which go out unchanged.
    uint8_t bytes[768];
    // 37 is odd, so any 256 consecutive bytes are all different and a swapped or shifted entry is
    // noticed. The sum is cut to a byte: j = 7 gives 270, stored as 14.
    for (int j = 0; j < 768; ++j) bytes[j] = static_cast<uint8_t>(j * 37 + 11);
    gfx::PAL table[256];
    std::memcpy(table, bytes, sizeof table);

    std::vector<TraceEvent> expected;
    for (int i = 0; i < 256; ++i)
        append_write(expected, static_cast<uint8_t>(i), bytes[3 * i], bytes[3 * i + 1],
                     bytes[3 * i + 2]);
    // 256 entries of five events each.
    ASSERT_EQ(expected.size(), 1280u);

    // A second load of the same table writes all of it again.
    for (int pass = 0; pass < 2; ++pass) {
        machine->trace().start();
        gfx::set_palette(table);
        EXPECT_EQ(machine->trace().events(), expected) << "pass " << pass;
    }
}

TEST_F(PaletteRegisters, SetPaletteLoadsTheTableIntoTheRegisters) {
    gfx::PAL table[256];
    // Red and green repeat every 64 entries, but blue then differs by 16, so no two entries are
    // alike. Entry 200 is (8, 55, 50).
    for (int i = 0; i < 256; ++i)
        table[i] = {static_cast<int8_t>(i % 64), static_cast<int8_t>(63 - i % 64),
                    static_cast<int8_t>(i / 4)};
    gfx::set_palette(table);
    for (int i = 0; i < 256; ++i) {
        int8_t r, g, b;
        gfx::read_pal(static_cast<int8_t>(i), &r, &g, &b);
        EXPECT_EQ(r, table[i].r) << i;
        EXPECT_EQ(g, table[i].g) << i;
        EXPECT_EQ(b, table[i].b) << i;
    }
}

}  // namespace

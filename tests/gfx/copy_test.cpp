/*
 * Checks the plain, transparent and mirrored block copies against results worked out separately
 * from a table. The fixture allocates a source and a destination buffer, and fill() gives each its
 * own byte pattern over a full 64 KiB. ClipEdges runs one routine per table row, builds the wanted
 * destination from that row's drawn area and source mapping, and compares the whole segment, so a
 * stray write fails as well as a missing one. The second test uses a five-pixel row to show which
 * colour each routine leaves out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gfx/copy/copy.h"
#include "gfx/pcx/pcx_header.h"
#include "tests/support/headless_machine.h"
#include "tests/support/guest_slack.h"

namespace {

using namespace gfx;

// Chooses between copyimm, copyimmtrasp and copyimmtraspflip. Mirrored leaves out coltrasp too, so
// the expected bytes treat only Plain apart.
enum class Routine { Plain, Transparent, Mirrored };

// Every byte of a 64 KiB segment different from its neighbours', 0 and 255 among them.
uint8_t source_byte(uint32_t offset) {
    // The shift binds tighter than the xor. Without the offset >> 8 part the pattern would repeat
    // every 256 bytes; with it offset 0 gives 0 and offset 256 gives 1.
    return static_cast<uint8_t>(offset * 7 ^ offset >> 8);
}
uint8_t old_byte(uint32_t offset) {
    return static_cast<uint8_t>(offset * 13 + 0x5A);
}

// What a copy must do: destination columns c0..c1 of rows r0..r1 come from the
// source offset (src_row + (r − r0)) × 320 + src_col + dir × (c − c0), modulo
// 65536, unless the routine is transparent and that byte is coltrasp. Every
// other byte of the destination's segment keeps its old value.
struct Case {
    const char* name;
    Routine routine;
    int16_t w, h, x, y, xdest, ydest;
    int8_t coltrasp;
    int c0, c1, r0, r1;  // the drawn area; c1 < c0 when nothing is drawn
    int src_col, dir, src_row;
};

// The expected areas follow from the clip limits: columns 0 to 318 and rows 1 to 199 can be
// written. Plain and transparent copies put block column i at xdest + i, the mirrored one at xdest
// + w - i. With w 12, x 7 and xdest -5, mirrored, column 0 takes i = 7, which is source column 14,
// and i = 0 lands on column 7.
const Case kCases[] = {
    {"the whole buffer: row 0 and column 319 are never written", Routine::Plain, 320, 200, 0, 0, 0,
     0, 0, 0, 318, 1, 199, 0, 1, 1},
    {"xdest -5 drops the first five block columns", Routine::Plain, 20, 3, 10, 20, -5, 50, 0, 0, 14,
     50, 52, 15, 1, 20},
    {"ydest 0 drops the block's first row", Routine::Plain, 4, 3, 0, 0, 100, 0, 0, 100, 103, 1, 2,
     0, 1, 1},
    {"ydest -3 drops block rows 0 to 3", Routine::Plain, 5, 10, 30, 40, 200, -3, 0, 200, 204, 1, 6,
     30, 1, 44},
    {"a block wider than the space right of x reads on into the next source row", Routine::Plain,
     30, 2, 300, 10, 0, 60, 0, 0, 29, 60, 61, 300, 1, 10},
    {"a source row above the buffer wraps in its segment", Routine::Plain, 4, 2, 0, -1, 10, 10, 0,
     10, 13, 10, 11, 0, 1, -1},
    {"w 0 draws nothing", Routine::Plain, 0, 7, 0, 0, 10, 10, 0, 1, 0, 1, 0, 0, 1, 0},
    {"h 0 draws nothing", Routine::Transparent, 9, 0, 0, 0, 10, 10, 0, 1, 0, 1, 0, 0, 1, 0},
    {"coltrasp -1 leaves palette index 255 out", Routine::Transparent, 320, 200, 0, 0, 0, 0, -1, 0,
     318, 1, 199, 0, 1, 1},
    {"coltrasp 0 with clipping on every side", Routine::Transparent, 321, 202, -4, -2, -1, -1, 0, 0,
     318, 1, 199, -3, 1, 0},
    {"mirrored, 3 pixels: columns 11, 12, 13 take C, B, A", Routine::Mirrored, 3, 1, 50, 60, 10, 20,
     0, 11, 13, 20, 20, 52, -1, 60},
    {"mirrored, 40 pixels at 300: columns 318 down to 301, nothing in the next row",
     Routine::Mirrored, 40, 2, 0, 5, 300, 100, 0, 301, 318, 100, 101, 39, -1, 5},
    {"mirrored whole buffer: column 0 stays, the block's first column is dropped at 320",
     Routine::Mirrored, 320, 200, 0, 0, 0, 0, -1, 1, 318, 1, 199, 319, -1, 1},
    {"mirrored with xdest -5 and ydest -3", Routine::Mirrored, 12, 6, 7, 9, -5, -3, 0, 0, 7, 1, 2,
     7 + 12 - 5, -1, 13},
};

class Copy : public testing_support::HeadlessMachine {
protected:
    void SetUp() override {
        HeadlessMachine::SetUp();
        // Each buffer is asked for as 64000 bytes, yet the tests fill and compare 65536, so
        // claim_slack is called for the 1536 bytes behind it.
        src = dos::farmalloc(64000);
        dst = dos::farmalloc(64000);
        testing_support::claim_slack(src);
        testing_support::claim_slack(dst);
        ASSERT_TRUE(src && dst);
    }
    void fill() {
        std::vector<uint8_t> s(0x10000), d(0x10000);
        for (uint32_t i = 0; i < 0x10000; ++i) s[i] = source_byte(i), d[i] = old_byte(i);
        dos::far_write(src, s.data(), 0x10000);
        dos::far_write(dst, d.data(), 0x10000);
    }
    std::vector<uint8_t> destination() {
        std::vector<uint8_t> out(0x10000);
        dos::far_read(out.data(), dst, 0x10000);
        return out;
    }
    far_ptr<int8_t> src, dst;
};

TEST_F(Copy, ClipEdges) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        fill();
        // Values that no case has as a size, so the checks after the call fail if the routine did
        // not store w and h.
        width = 0xAAAA;
        height = 0xBBBB;
        switch (c.routine) {
            case Routine::Plain: copyimm(dst, src, c.w, c.h, c.x, c.y, c.xdest, c.ydest); break;
            case Routine::Transparent:
                copyimmtrasp(dst, src, c.w, c.h, c.x, c.y, c.xdest, c.ydest, c.coltrasp);
                break;
            case Routine::Mirrored:
                copyimmtraspflip(dst, src, c.w, c.h, c.x, c.y, c.xdest, c.ydest, c.coltrasp);
                break;
        }
        EXPECT_EQ(width, static_cast<uint16_t>(c.w));
        EXPECT_EQ(height, static_cast<uint16_t>(c.h));

        std::vector<uint8_t> want(0x10000);
        for (uint32_t i = 0; i < want.size(); ++i) want[i] = old_byte(i);
        for (int r = c.r0; r <= c.r1; ++r) {
            for (int col = c.c0; col <= c.c1; ++col) {
                // The cast wraps the offset in the segment: source row -1, column 0 is -320 and
                // becomes 65216.
                const auto from = static_cast<uint16_t>((c.src_row + r - c.r0) * 320 + c.src_col +
                                                        c.dir * (col - c.c0));
                const uint8_t b = source_byte(from);
                // coltrasp is signed, so -1 has to be cast to match the byte 255.
                if (c.routine == Routine::Plain || b != static_cast<uint8_t>(c.coltrasp))
                    want[r * 320 + col] = b;
            }
        }
        const auto got = destination();
        // Stops after five wrong bytes in a case, since a single shifted row could report
        // hundreds.
        int wrong = 0;
        for (uint32_t i = 0; i < got.size() && wrong < 5; ++i) {
            if (got[i] != want[i]) {
                ADD_FAILURE() << "row " << i / 320 << " column " << i % 320 << " (offset " << i
                              << ") holds " << int(got[i]) << ", expected " << int(want[i]);
                ++wrong;
            }
        }
    }
}

TEST_F(Copy, TransparentCopiesSkipOnlyTheirColour) {
    // A source row A, 255, B, 0, C: with coltrasp -1 only the 255 is left out,
    // with 0 only the 0; the plain copy takes all five.
    const uint8_t row[5] = {0x41, 0xFF, 0x42, 0x00, 0x43};
    const struct {
        Routine routine;
        int8_t coltrasp;
        std::vector<uint8_t> cols;  // destination columns 20..24 of row 30
    } cases[] = {
        {Routine::Plain, 0, {0x41, 0xFF, 0x42, 0x00, 0x43}},
        {Routine::Transparent, -1, {0x41, 0xEE, 0x42, 0x00, 0x43}},
        {Routine::Transparent, 0, {0x41, 0xFF, 0x42, 0xEE, 0x43}},
        {Routine::Mirrored, -1, {0x43, 0x00, 0x42, 0xEE, 0x41}},  // at columns 20..24, xdest 19
    };
    for (const auto& c : cases) {
        dos::far_write(src + 3, row, sizeof row);
        // 0xEE does not occur in the row, so a byte of it that still holds 0xEE was not written.
        // Counting them over the segment also finds writes outside the row: 65531 are left after
        // the plain copy, 65532 when one pixel was left out.
        dos::far_fill(dst, 0xEE, 0x10000);
        if (c.routine == Routine::Plain) copyimm(dst, src, 5, 1, 3, 0, 20, 30);
        if (c.routine == Routine::Transparent)
            copyimmtrasp(dst, src, 5, 1, 3, 0, 20, 30, c.coltrasp);
        // xdest is 19 because the mirrored copy fills columns xdest + 1 to xdest + w, here 20 to
        // 24.
        if (c.routine == Routine::Mirrored)
            copyimmtraspflip(dst, src, 5, 1, 3, 0, 19, 30, c.coltrasp);
        const auto got = destination();
        EXPECT_EQ(std::vector<uint8_t>(got.begin() + 30 * 320 + 20, got.begin() + 30 * 320 + 25),
                  c.cols)
            << int(c.routine) << " " << int(c.coltrasp);
        EXPECT_EQ(std::count(got.begin(), got.end(), 0xEE),
                  0x10000 - 5 + (c.routine == Routine::Plain ? 0 : 1));
    }
}

}  // namespace

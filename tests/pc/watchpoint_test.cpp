// What --break reads: every kind, its limits, and that text() reads back the same.
#include <gtest/gtest.h>

#include <string>

#include "pc/watchpoint.h"

namespace {

using pc::Watchpoint;
using Kind = Watchpoint::Kind;
using When = Watchpoint::When;

// Each row is parsed, compared field by field, written out with text() and parsed again. The
// second parse must equal the first as a whole, so a field that text() dropped or changed shows up
// even where no column here checks it.
TEST(WatchpointText, EveryKindReadsItsFieldsAndWritesItBack) {
    const struct {
        const char* text;
        Kind kind;
        When when;
        // A single register or port has first equal to last; memory and block rows leave both 0. A
        // rectangle's corner becomes an offset at 320 bytes a row: "10,20" gives 20 * 320 + 10 =
        // 6410.
        uint16_t first, last, segment, offset;
        // Bytes in one row of the watched area. A whole segment is 65536, one more than 16 bits
        // hold. A block named without a range has 0 here.
        uint32_t length;
        uint16_t rows;
        const char* block;
        // Only the first component is compared directly; the other two of "= 63 0 0" are checked
        // through the written text.
        uint8_t value0;
        // A null pointer means the input is already in the form text() writes. The others differ
        // by the word "colour", lower-case hex digits or extra spaces.
        const char* written;  // text() where it differs from the input
    } cases[] = {
        {"dac 5", Kind::Colour, When::Written, 5, 5, 0, 0, 0, 1, "", 0, nullptr},
        {"dac 0..15", Kind::Colour, When::Written, 0, 15, 0, 0, 0, 1, "", 0, nullptr},
        {"dac 0..255 changes", Kind::Colour, When::Changes, 0, 255, 0, 0, 0, 1, "", 0, nullptr},
        {"colour 7 = 63 0 0", Kind::Colour, When::Equals, 7, 7, 0, 0, 0, 1, "", 63,
         "dac 7 = 63 0 0"},
        {"port 3C9", Kind::Port, When::Written, 0x3C9, 0x3C9, 0, 0, 0, 1, "", 0, nullptr},
        {"port 3c8 = 7", Kind::Port, When::Equals, 0x3C8, 0x3C8, 0, 0, 0, 1, "", 7, "port 3C8 = 7"},
        {"write A000:7D00+320", Kind::Memory, When::Written, 0, 0, 0xA000, 0x7D00, 320, 1, "", 0,
         nullptr},
        {"write A000:FFFF+1 changes", Kind::Memory, When::Changes, 0, 0, 0xA000, 0xFFFF, 1, 1, "",
         0, nullptr},
        {"write 1000:0000+65536", Kind::Memory, When::Written, 0, 0, 0x1000, 0, 65536, 1, "", 0,
         nullptr},
        {"rect A000 10,20 32x16", Kind::Memory, When::Written, 0, 0, 0xA000, 20 * 320 + 10, 32, 16,
         "", 0, nullptr},
        {"rect A000 0,0 320x200 = 4", Kind::Memory, When::Equals, 0, 0, 0xA000, 0, 320, 200, "", 4,
         nullptr},
        {"block virtualscreen", Kind::Block, When::Written, 0, 0, 0, 0, 0, 1, "virtualscreen", 0,
         nullptr},
        {"block tempscreen 7D00+320 changes", Kind::Block, When::Changes, 0, 0, 0, 0x7D00, 320, 1,
         "tempscreen", 0, nullptr},
        {"block tempscreen 5,6 7x8", Kind::Block, When::Written, 0, 0, 0, 6 * 320 + 5, 7, 8,
         "tempscreen", 0, nullptr},
        {"  dac   3  ", Kind::Colour, When::Written, 3, 3, 0, 0, 0, 1, "", 0, "dac 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Watchpoint w;
        std::string why;
        ASSERT_TRUE(pc::parse_watchpoint(c.text, w, why)) << why;
        EXPECT_EQ(w.kind, c.kind);
        EXPECT_EQ(w.when, c.when);
        EXPECT_EQ(w.first, c.first);
        EXPECT_EQ(w.last, c.last);
        EXPECT_EQ(w.segment, c.segment);
        EXPECT_EQ(w.offset, c.offset);
        EXPECT_EQ(w.length, c.length);
        EXPECT_EQ(w.rows, c.rows);
        EXPECT_EQ(w.block, c.block);
        EXPECT_EQ(w.value[0], c.value0);
        const std::string written = c.written ? c.written : c.text;
        EXPECT_EQ(w.text(), written);
        Watchpoint again;
        ASSERT_TRUE(pc::parse_watchpoint(w.text(), again, why)) << why;
        EXPECT_EQ(again, w);
    }
}

// Many of these lie just past a limit: "rect A000 300,0 21x1" would end at column 321 of 320, and
// "write A000:FFFF+2" runs one byte beyond the segment.
TEST(WatchpointText, MistakesAreRefusedWithAReason) {
    const char* cases[] = {
        "",
        "dac",
        "dac 256",
        "dac 9..3",
        "dac 0..15 = 64 0 0",
        "dac 1 = 1 2",
        "dac 1 sometimes",
        "port",
        "port 10000",
        "port 3C9 = 256",
        "port 3C9 changes now",
        "write A000",
        "write A000:7D00",
        "write A000:7D00+0",
        "write A000:FFFF+2",
        "write G000:0+1",
        "write A000:0+65537",
        "rect A000 10,20",
        "rect A000 300,0 21x1",
        "rect A000 0,200 1x10",
        "rect A000 0,0 0x1",
        "block",
        "block changes",
        "block tempscreen 0+0",
        "block tempscreen 1,2",
        "memory A000",
        "dac 99999999999999999999",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        Watchpoint w;
        // A marker to show that a refused text leaves the caller's watchpoint alone: storing the 9
        // of "dac 9..3" before finding the range reversed would overwrite it.
        w.first = 42;
        // Fresh for each case, so that an earlier reason cannot pass for this one.
        std::string why;
        EXPECT_FALSE(pc::parse_watchpoint(text, w, why));
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(why.find('\n'), std::string::npos);
        EXPECT_EQ(w.first, 42) << "left as it was";
    }
}

}  // namespace

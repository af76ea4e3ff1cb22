/*
 * Checks how spritebuffer draws a run-length coded PCX picture into a guest screen buffer, and
 * what it leaves alone. Typically a test writes a picture file to a scratch directory, fills the
 * 64 KiB segment with one canary byte, draws, and compares the segment with rows laid over a
 * canary background, so a missing pixel and a stray write both show. For malformed headers the
 * tests ask less: the call must return, and the bytes from offset 64000 on must stay untouched.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gfx/pcx/pcx.h"
#include "gfx/pcx/pcx_header.h"
#include "gfx/video/video.h"
#include "tests/support/headless_machine.h"
#include "tests/support/pcx_files.h"
#include "tests/support/guest_slack.h"

namespace {

using namespace gfx;
using testing_support::pcx_file;
using testing_support::rle_encode;
using testing_support::test_palette;
using testing_support::write_file;

// No picture here holds this colour, so a byte with this value was not drawn.
constexpr uint8_t kCanary = 0xEE;
using Segment = std::vector<uint8_t>;

// Pixels expected from an offset on; everything else keeps the canary.
struct Span {
    // A span covers one row at most, since the rows of a picture lie 320 bytes apart. Its pixels
    // must end by 0x10000, because expected() copies them in without a bounds check.
    uint16_t offset;
    std::vector<uint8_t> pixels;
};

// 10 × 2: a run, single pixels, a colour above 191; every run ends at its row's end.
const std::vector<uint8_t> kRow0 = {7, 7, 7, 1, 2, 208, 208, 3, 4, 5};
const std::vector<uint8_t> kRow1 = {9, 9, 9, 9, 9, 10, 10, 10, 10, 10};
// A byte of 192 or more is a count plus 192, followed by its colour: 0xC3, 7 is three sevens.
// Colour 208 would itself read as a count, so even a single pixel of it would need a count byte.
const std::vector<uint8_t> kBody10x2 = {0xC3, 7, 1, 2, 0xC2, 208, 3, 4, 5, 0xC5, 9, 0xC5, 10};

class Sprite : public testing_support::HeadlessMachine {
protected:
    void SetUp() override {
        HeadlessMachine::SetUp();
        ASSERT_EQ(create_screen(1), 0);
        testing_support::claim_slack(virtualscreen);
        dos::far_fill(virtualscreen, kCanary, 0x10000);  // the block and its slack
        reset_dac();
    }
    // Red is taken modulo 64 because a DAC component has six bits. Loading the picture's palette
    // must replace this pattern, which dac_is_initial() looks for.
    void reset_dac() {
        for (int i = 0; i < 256; ++i)
            machine->dac().set_entry(static_cast<uint8_t>(i), {uint8_t(i % 64), 1, 2});
    }
    Segment segment() {
        Segment out(0x10000);
        dos::far_read(out.data(), virtualscreen, 0x10000);
        return out;
    }
    static Segment expected(const std::vector<Span>& spans) {
        Segment out(0x10000, kCanary);
        for (const Span& s : spans)
            std::copy(s.pixels.begin(), s.pixels.end(), out.begin() + s.offset);
        return out;
    }
    // Names the first differing offset rather than dumping 64 KiB.
    static testing::AssertionResult same(const Segment& got, const Segment& want) {
        // Both segments hold 0x10000 bytes; mismatch() needs want to be no shorter than got.
        const auto [g, w] = std::mismatch(got.begin(), got.end(), want.begin());
        if (g == got.end()) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "offset " << (g - got.begin()) << " holds " << int(*g)
                                           << ", expected " << int(*w);
    }
    std::string sprite_file(const std::string& name, const std::vector<uint8_t>& body, uint16_t w,
                            uint16_t h) {
        const std::string path = dir.file(name);
        // The header stores the last column and row, not counts: a 10 × 2 picture is written with
        // 9 and 1, and a size of 0 would wrap to 0xFFFF.
        write_file(path, pcx_file(body, test_palette(), static_cast<uint16_t>(w - 1),
                                  static_cast<uint16_t>(h - 1)));
        return path;
    }
    bool dac_is_initial() {
        for (int i = 0; i < 256; ++i) {
            const pc::DacColor c = machine->dac().entry(static_cast<uint8_t>(i));
            if (c.r != i % 64 || c.g != 1 || c.b != 2) return false;
        }
        return true;
    }
    bool dac_is_test_palette() {
        const auto pal = test_palette();
        for (int i = 0; i < 256; ++i) {
            const pc::DacColor c = machine->dac().entry(static_cast<uint8_t>(i));
            // The palette has three 8-bit values a colour and the DAC six-bit ones, so 255 must
            // arrive as 63.
            if (c.r != pal[3 * i] >> 2 || c.g != pal[3 * i + 1] >> 2 || c.b != pal[3 * i + 2] >> 2)
                return false;
        }
        return true;
    }
    testing_support::ScratchDir dir;
};

TEST_F(Sprite, DrawsTheRectangleAndNothingElseLoadingThePaletteOnlyForPalOne) {
    const std::string path = sprite_file("s.pcx", kBody10x2, 10, 2);
    for (const int16_t pal : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "pal " << pal);
        dos::far_fill(virtualscreen, kCanary, 0x10000);
        reset_dac();
        // Started after the refill and the reset, so the count below covers spritebuffer alone.
        // Expecting none for pal 2 after the 1280 of pal 1 relies on start() dropping earlier
        // events.
        machine->trace().start();
        EXPECT_EQ(spritebuffer(path.c_str(), 5, 3, pal, virtualscreen), 1);
        EXPECT_EQ(machine->trace().events().size(),
                  pal == 1 ? 1280u : 0u);  // set_pal's port writes, or none
        // Row 3 from column 5 is offset 965; the second row is 320 further on.
        EXPECT_TRUE(same(segment(), expected({{965, kRow0}, {1285, kRow1}})));
        // width is a count, 9 - 0 + 1, but height is the last row less the first, 1 - 0, one short
        // of the rows drawn.
        EXPECT_EQ(width, 10);
        EXPECT_EQ(height, 1);
        EXPECT_TRUE(pal == 1 ? dac_is_test_palette() : dac_is_initial());
    }
    EXPECT_EQ(host.stdout_text(), "");
}

TEST_F(Sprite, HeightStaysOneLessAndASecondCallDrawsTheSame) {
    std::vector<uint8_t> picture(4 * 100);
    // Row r is 0xF0, r, r, r, so a skipped or repeated row shows. 0xF0 is above 191 and has to be
    // coded as a run even for one pixel.
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<uint8_t>(i % 4 == 0 ? 0xF0 : i / 4 % 180);
    const std::string path = sprite_file("tall.pcx", rle_encode(picture, 4), 4, 100);

    EXPECT_EQ(spritebuffer(path.c_str(), 7, 50, 0, virtualscreen), 1);
    EXPECT_EQ(height, 99);
    const Segment first = segment();
    std::vector<Span> rows;
    for (uint16_t r = 0; r < 100; ++r) {
        rows.push_back({static_cast<uint16_t>((50 + r) * 320 + 7),
                        {picture.begin() + r * 4, picture.begin() + r * 4 + 4}});
    }
    EXPECT_TRUE(same(first, expected(rows)));

    // The second call starts with height at 99 from the first. The fresh canary background shows
    // that it draws all the rows itself.
    dos::far_fill(virtualscreen, kCanary, 0x10000);
    EXPECT_EQ(spritebuffer(path.c_str(), 7, 50, 0, virtualscreen), 1);
    EXPECT_EQ(height, 99);
    EXPECT_TRUE(same(segment(), first));
}

TEST_F(Sprite, OddWidthRowsSkipTheirPadByte) {
    // Three pixels a row, four bytes a row in the file: each row ends with a pad byte.
    const struct {
        const char* name;
        std::vector<uint8_t> body;
        // In the second case the run of 4 covers three pixels and the pad byte, so 9 appears three
        // times and 4 opens the second row.
        std::vector<Span> spans;
    } cases[] = {
        {"single bytes", {1, 2, 3, 0, 4, 5, 6, 0}, {{965, {1, 2, 3}}, {1285, {4, 5, 6}}}},
        {"a run through the pad byte",
         {0xC4, 9, 4, 5, 6, 0},
         {{965, {9, 9, 9}}, {1285, {4, 5, 6}}}},
    };
    const std::string path = dir.file("odd.pcx");
    for (const auto& c : cases) {
        std::vector<uint8_t> file = pcx_file(c.body, test_palette(), 2, 1);
        // This is the low byte of a little-endian word. The picture is 3 × 2, last column 2 and
        // last row 1, so 4 bytes a row leave one to skip.
        file[66] = 4;  // bytesperline
        write_file(path, file);
        dos::far_fill(virtualscreen, kCanary, 0x10000);
        EXPECT_EQ(spritebuffer(path.c_str(), 5, 3, 0, virtualscreen), 1) << c.name;
        EXPECT_TRUE(same(segment(), expected(c.spans))) << c.name;
    }
}

TEST_F(Sprite, AHugeBytesPerLineStillEnds) {
    // Each row then waits for 65534 pad bytes, taken from the runs of 255 that
    // a file's end yields: slow, but the walk ends and stays inside the buffer.
    std::vector<uint8_t> file = pcx_file({1, 2, 3}, {}, 0, 199);
    file[66] = 0xFF, file[67] = 0xFF;
    const std::string path = dir.file("wide.pcx");
    write_file(path, file);
    EXPECT_EQ(spritebuffer(path.c_str(), 5, 3, 0, virtualscreen), 1);
    const Segment got = segment();
    EXPECT_EQ(got[965], 1);
    // From row 3 on, 200 rows reach row 202, so the last three aim at offset 64005 and beyond,
    // where nothing may be written.
    EXPECT_EQ(std::count(got.begin() + 64000, got.end(), kCanary), 0x10000 - 64000);
}

TEST_F(Sprite, FileEndingEarlyFillsOnWithColour255InRunsOf63) {
    const std::vector<uint8_t> full = pcx_file({}, {}, 9, 1);
    // Cut to the bare 128-byte header, so that nothing follows the body and the reader meets the
    // end of the file right after it.
    const std::vector<uint8_t> header_only(full.begin(), full.begin() + 128);
    const std::vector<uint8_t> f255(10, 255);
    const struct {
        const char* name;
        std::vector<uint8_t> body;
        // The rectangle wants 20 pixels. Three from the file and a run of 63 make 66, six full
        // rows and 6 more; the lone count 0xC4 gives 1 + 4 + 63 = 68, six rows and 8.
        std::vector<Span> spans;
    } cases[] = {
        // The end of the file reads as the code byte 255 and the value 255: one run
        // of 63, written whole even past the rectangle's last pixel.
        {"three pixels, then the end",
         {1, 2, 3},
         {{965, {1, 2, 3, 255, 255, 255, 255, 255, 255, 255}},
          {1285, f255},
          {1605, f255},
          {1925, f255},
          {2245, f255},
          {2565, f255},
          {2885, std::vector<uint8_t>(6, 255)}}},
        {"no body at all",
         {},
         {{965, f255},
          {1285, f255},
          {1605, f255},
          {1925, f255},
          {2245, f255},
          {2565, f255},
          {2885, std::vector<uint8_t>(3, 255)}}},
        // Its value byte is the end of the file, 255; then one more run of 63.
        {"a count byte without its value",
         {1, 0xC4},
         {{965, {1, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
          {1285, f255},
          {1605, f255},
          {1925, f255},
          {2245, f255},
          {2565, f255},
          {2885, std::vector<uint8_t>(8, 255)}}},
    };
    const std::string path = dir.file("short.pcx");
    for (const auto& c : cases) {
        std::vector<uint8_t> file = header_only;
        file.insert(file.end(), c.body.begin(), c.body.end());
        write_file(path, file);
        dos::far_fill(virtualscreen, kCanary, 0x10000);
        EXPECT_EQ(spritebuffer(path.c_str(), 5, 3, 0, virtualscreen), 1) << c.name;
        EXPECT_TRUE(same(segment(), expected(c.spans))) << c.name;
    }
}

TEST_F(Sprite, MissingFileSaysSoReturnsTwoAndTouchesNothing) {
    const std::string path = dir.file("absent.pcx");
    // Both are seeded so that an assignment made before the missing file is noticed shows.
    width = 0x1234;
    height = 0x5678;
    machine->trace().start();
    // Pal 1 asks for the palette, so the empty trace below shows that no part of it was loaded.
    EXPECT_EQ(spritebuffer(path.c_str(), 5, 3, 1, virtualscreen), 2);
    EXPECT_EQ(host.stdout_text(), "Errore: Impossibile trovare il file : " + path);
    EXPECT_EQ(width, 0x1234);
    EXPECT_EQ(height, 0x5678);
    EXPECT_TRUE(same(segment(), expected({})));
    EXPECT_TRUE(machine->trace().events().empty());
}

TEST_F(Sprite, PixelsAtOffset64000OrBeyondAreDropped) {
    const struct {
        const char* name;
        std::vector<uint8_t> body;
        uint16_t w, h;
        int16_t x, y;
        // Row 199 starts at 63680. From column 315 five pixels fit, 63995 to 63999; from column
        // 100 there is room for 220, so a row of 320 is cut there.
        std::vector<Span> spans;
    } cases[] = {
        {"the last row's right edge", kBody10x2, 10, 2, 315, 199, {{63995, {7, 7, 7, 1, 2}}}},
        {"wholly below the last row", kBody10x2, 10, 2, 0, 200, {}},
        {"a run's tail past the end",
         {0xFF, 6},
         10,
         1,
         310,
         199,
         {{63990, std::vector<uint8_t>(10, 6)}}},
        // Its tail would carry on at offset 64 of the next row: the walk stops at the segment's
        // end.
        {"a run's tail that would wrap to the top", {0xFF, 6}, 10, 1, 0, 204, {}},
        {"rows past the end",
         rle_encode(std::vector<uint8_t>(320 * 5, 4), 320),
         320,
         5,
         100,
         199,
         {{63780, std::vector<uint8_t>(220, 4)}}},
    };
    const std::string path = dir.file("edge.pcx");
    for (const auto& c : cases) {
        write_file(path, pcx_file(c.body, test_palette(), static_cast<uint16_t>(c.w - 1),
                                  static_cast<uint16_t>(c.h - 1)));
        dos::far_fill(virtualscreen, kCanary, 0x10000);
        EXPECT_EQ(spritebuffer(path.c_str(), c.x, c.y, 0, virtualscreen), 1) << c.name;
        EXPECT_TRUE(same(segment(), expected(c.spans))) << c.name;
    }
}

TEST_F(Sprite, HostileHeadersStillReturn) {
    const struct {
        const char* name;
        uint16_t xstart, ystart, xend, yend;
        std::vector<uint8_t> body;
        int16_t x, y;
        // The last row less the first, in 16 bits: 0 - 1 gives 0xFFFF. Width adds one, so a last
        // column of 0xFFFF wraps to 0, and 0 - 2 + 1 is 65535.
        uint16_t height_after;
    } cases[] = {
        {"width and height 0", 0, 0, 0xFFFF, 0xFFFF, {}, 0, 0, 0xFFFF},
        {"width 0", 1, 0, 0, 199, {}, 5, 3, 199},
        {"width 65535", 2, 0, 0, 199, {}, 5, 3, 199},
        {"height 0", 0, 1, 9, 0, {}, 5, 3, 0xFFFF},
        {"width 32768 with a bound near the top", 0, 0, 0x7FFF, 102, {}, 100, 0, 102},
        // Without a stop at the segment's end these two step over their bounds for ever.
        {"wrapping offsets that cycle", 0, 0, 29, 62783, {0xD9, 7}, 149, 90, 62783},
        {"wrapping offsets that cycle, narrower", 0, 0, 20, 12873, {0xF7, 7}, 74, 29, 12873},
        {"runs of nothing", 0, 0, 0xFFFF, 0xFFFF, std::vector<uint8_t>(2000, 0xC0), 0, 0, 0xFFFF},
    };
    const std::string path = dir.file("hostile.pcx");
    for (const auto& c : cases) {
        // The other header bytes stay zero, signature and bytes per line included, and the call
        // must still return 1.
        std::vector<uint8_t> file(128, 0);
        const uint16_t v[] = {c.xstart, c.ystart, c.xend, c.yend};
        // The four bounds are little-endian words from byte 4 on: 0x7FFF is stored as FF 7F.
        for (int i = 0; i < 4; ++i) {
            file[4 + 2 * i] = static_cast<uint8_t>(v[i] & 0xFF);
            file[5 + 2 * i] = static_cast<uint8_t>(v[i] >> 8);
        }
        file.insert(file.end(), c.body.begin(), c.body.end());
        write_file(path, file);
        dos::far_fill(virtualscreen, kCanary, 0x10000);
        // Coming back at all is half the test: a walk that never ended would hang here.
        EXPECT_EQ(spritebuffer(path.c_str(), c.x, c.y, 0, virtualscreen), 1) << c.name;
        EXPECT_EQ(height, c.height_after) << c.name;
        const Segment got = segment();
        // Which pixels appear below 64000 is left open; only the slack behind the screen is held
        // to the canary.
        EXPECT_EQ(std::count(got.begin() + 64000, got.end(), kCanary), 0x10000 - 64000) << c.name;
    }
}

}  // namespace

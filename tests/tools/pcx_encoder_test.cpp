/*
 * Tests encode_pcx_256 by comparing exact bytes for small pictures and by decoding larger ones
 * again. The expected file is a 128-byte header, run-length data, one marker byte and 768 palette
 * bytes. The small cases pin the run-length data, the header and the palette in turn. The round
 * trip then feeds generated pictures to a strict decoder, which fails on wasteful encodings as
 * well as wrong ones. The tests share the helpers that encode with a fixed palette and cut the
 * file into its parts.
 */
#include "tools/picture/pcx_encoder.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using picture::encode_pcx_256;

std::array<uint8_t, 768> test_palette() {
    std::array<uint8_t, 768> pal{};
    // The cast keeps the low byte, so entry 36 is 255 and entry 37 wraps from 262 to 6.
    // Neighbouring entries differ, so a palette shifted by a byte does not compare equal.
    for (size_t i = 0; i < pal.size(); ++i) pal[i] = static_cast<uint8_t>(i * 7 + 3);
    return pal;
}

Bytes encode(const Bytes& pixels, uint16_t width, uint16_t height) {
    // The temporary palette lives until the end of this full expression, so its pointer is valid
    // for the whole call.
    return encode_pcx_256(pixels.data(), width, height, test_palette().data());
}

// The run-length data between the header and the palette marker.
Bytes body_of(const Bytes& file) {
    // 769 is the marker plus the 768 palette bytes. The file must hold at least the header and
    // these, or the two iterators would cross.
    return Bytes(file.begin() + picture::kPcxHeaderBytes, file.end() - 769);
}

uint16_t u16_at(const Bytes& file, size_t offset) {
    // Low byte first: 2C 01 reads as 0x2C | 0x01 << 8, which is 300. The shift binds tighter than
    // the or.
    return static_cast<uint16_t>(file[offset] | file[offset + 1] << 8);
}

Bytes repeat(uint8_t value, size_t n) {
    return Bytes(n, value);
}

// The pixels are width * height values without padding; the body is what the encoder must make of
// them, padding included.
struct BodyCase {
    const char* name;
    uint16_t width, height;
    Bytes pixels;
    Bytes body;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of a dump of the
// struct.
void PrintTo(const BodyCase& c, std::ostream* os) {
    *os << c.name;
}

class EncodedBody : public testing::TestWithParam<BodyCase> {};

TEST_P(EncodedBody, IsTheExpectedRuns) {
    const BodyCase& c = GetParam();
    EXPECT_EQ(body_of(encode(c.pixels, c.width, c.height)), c.body);
}

// A count byte is C0h plus the count, so FFh means 63, the largest count: 130 fours become 63 + 63
// + 4, or FF 04 FF 04 C4 04. A value from C0h up would read as a count, so even a lone 200 needs
// C1h in front. Odd rows gain a zero that takes part in runs: 0 0 0 plus the pad is C4 00. The
// names become test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncodedBody,
    testing::Values(
        BodyCase{"SingleLowByteIsBare", 2, 1, {0x05, 0xBF}, {0x05, 0xBF}},
        BodyCase{"HighByteAloneIsARunOfOne", 2, 1, {200, 7}, {0xC1, 0xC8, 0x07}},
        BodyCase{"LowestHighByteIsARun", 2, 1, {0xC0, 0xC0}, {0xC2, 0xC0}},
        BodyCase{"RunOf63FitsOneCount",
                 64,
                 1,
                 [] {
                     Bytes p = repeat(9, 63);
                     p.push_back(1);
                     return p;
                 }(),
                 {0xFF, 0x09, 0x01}},
        BodyCase{"RunOf64SplitsInto63And1", 64, 1, repeat(9, 64), {0xFF, 0x09, 0x09}},
        BodyCase{"HighRunOf64LeavesARunOfOne", 64, 1, repeat(200, 64), {0xFF, 0xC8, 0xC1, 0xC8}},
        BodyCase{"RunOf130", 130, 1, repeat(4, 130), {0xFF, 0x04, 0xFF, 0x04, 0xC4, 0x04}},
        BodyCase{"RunStopsAtTheEndOfARow", 2, 2, repeat(4, 4), {0xC2, 0x04, 0xC2, 0x04}},
        BodyCase{"OddWidthPadsWithZero", 3, 1, {7, 7, 7}, {0xC3, 0x07, 0x00}},
        BodyCase{"PadJoinsATrailingRunOfZeros",
                 3,
                 2,
                 {0, 0, 0, 5, 0, 0},
                 {0xC4, 0x00, 0x05, 0xC3, 0x00}},
        BodyCase{"PadAfterAFullRun", 63, 1, repeat(3, 63), {0xFF, 0x03, 0x00}}),
    [](const testing::TestParamInfo<BodyCase>& info) { return std::string(info.param.name); });

// The width is odd and above 255, so the last column 300 and the padded line length 302 both need
// two bytes, which shows a swapped byte order. The table and the two loops after it together cover
// the 128 header bytes.
TEST(PcxHeader, FieldsAtTheirOffsets) {
    const Bytes file = encode(repeat(1, 301 * 7), 301, 7);
    // Stops here on a short file, before the reads by offset below.
    ASSERT_GE(file.size(), picture::kPcxHeaderBytes);
    struct Field {
        const char* name;
        size_t offset;
        bool word;
        uint16_t value;
    };
    const Field fields[] = {
        {"manufacturer", 0, false, 10},
        {"version", 1, false, 5},
        {"encoding", 2, false, 1},
        {"bits per pixel", 3, false, 8},
        {"xmin", 4, true, 0},
        {"ymin", 6, true, 0},
        {"xmax", 8, true, 300},
        {"ymax", 10, true, 6},
        {"hdpi", 12, true, 320},
        {"vdpi", 14, true, 200},
        {"reserved", 64, false, 0},
        {"planes", 65, false, 1},
        {"bytes per line", 66, true, 302},
        {"palette info", 68, true, 1},
        {"screen width", 70, true, 0},
        {"screen height", 72, true, 0},
    };
    for (const Field& f : fields)
        EXPECT_EQ(f.word ? u16_at(file, f.offset) : file[f.offset], f.value) << f.name;
    for (size_t i = 16; i < 64; ++i) EXPECT_EQ(file[i], 0) << "EGA palette byte " << i;
    for (size_t i = 74; i < 128; ++i) EXPECT_EQ(file[i], 0) << "filler byte " << i;
}

TEST(PcxPalette, FollowsTheMarkerAtTheEnd) {
    // Five pixels pad to six, so the body ends with a zero: the lone C5h takes two bytes, the 1
    // one, the three 2s two and the pad one.
    const Bytes file = encode({0xC5, 1, 2, 2, 2}, 5, 1);
    const auto pal = test_palette();
    ASSERT_EQ(file.size(), 128u + 6u + 1u + 768u);  // C1 C5 01 C3 02 00
    EXPECT_EQ(file[file.size() - 769], 12);
    EXPECT_EQ(Bytes(file.end() - 768, file.end()), Bytes(pal.begin(), pal.end()));
}

// Decodes `file`, failing the test where the data breaks the encoder's rules:
// runs that leave their line, counts outside 1..63, a run of one below C0h,
// or a run that could have been merged with the one before it.
Bytes decode_checked(const Bytes& file, uint16_t width, uint16_t height) {
    // Rounds up to an even length: 157 gives 158, and 320 stays 320.
    const size_t bpl = (width + 1u) & ~1u;
    const Bytes body = body_of(file);
    Bytes pixels;
    size_t at = 0;
    for (size_t y = 0; y < height; ++y) {
        Bytes line;
        // -1 equals no byte, so the first run of a line is not taken for a split one. It is reset
        // for each line because a run may not go on into the next.
        int prev_value = -1;
        size_t prev_count = 0;
        while (line.size() < bpl) {
            if (at >= body.size()) {
                // ADD_FAILURE does not leave the function, so the return is needed to avoid
                // reading past the data.
                ADD_FAILURE() << "data ends in line " << y;
                return pixels;
            }
            size_t count = 1;
            uint8_t value = body[at++];
            if (value >= 0xC0) {
                // A count of zero adds nothing to the line and fails below, but the position has
                // still moved on, so the loop ends.
                count = value & 0x3F;
                if (at >= body.size()) {
                    ADD_FAILURE() << "count without a value in line " << y;
                    return pixels;
                }
                value = body[at++];
                EXPECT_GE(count, 1u) << "line " << y;
                EXPECT_FALSE(count == 1 && value < 0xC0) << "needless run of one in line " << y;
            }
            // The same value may follow only a full run: 64 nines are 63 and then 1, while 60 and
            // then 4 would fail.
            EXPECT_FALSE(value == prev_value && prev_count < 63) << "split run in line " << y;
            EXPECT_LE(line.size() + count, bpl) << "run leaves line " << y;
            line.insert(line.end(), count, value);
            prev_value = value;
            prev_count = count;
        }
        if (bpl > width) {
            EXPECT_EQ(line[width], 0) << "pad of line " << y;
        }
        pixels.insert(pixels.end(), line.begin(), line.begin() + width);
    }
    EXPECT_EQ(at, body.size()) << "bytes after the last line";
    return pixels;
}

// Rows of runs of every length up to 140, values spread over 0..255 with many
// at C0h and above; deterministic.
Bytes busy_picture(uint16_t width, uint16_t height) {
    Bytes p;
    uint32_t s = 12345;
    // The multiplication wraps modulo 2^32, and the upper 16 bits are returned because the low
    // bits of such a generator repeat after short periods.
    const auto next = [&s] { return s = s * 1103515245u + 12345u, s >> 16; };
    while (p.size() < size_t{width} * height) {
        // Two draws in three on average give 180..255, on both sides of C0h; the others take the
        // low byte of a fresh draw.
        const uint8_t value = static_cast<uint8_t>(next() % 3 ? 180 + next() % 76 : next());
        p.insert(p.end(), 1 + next() % 140, value);
    }
    // The last run may overshoot the picture, so it is cut to size.
    p.resize(size_t{width} * height);
    return p;
}

TEST(PcxRoundTrip, BusyPicturesDecodeBackUnderTheRules) {
    const struct { uint16_t width, height; } sizes[] = {{1, 1}, {157, 9}, {320, 200}, {64, 3}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
        const Bytes pixels = busy_picture(s.width, s.height);
        EXPECT_EQ(decode_checked(encode(pixels, s.width, s.height), s.width, s.height), pixels);
    }
}

TEST(PcxEncoder, RejectsAnEmptyPicture) {
    const auto pal = test_palette();
    // A real pixel for the zero sizes, so that these calls are rejected for the size and not for a
    // null pointer.
    const uint8_t pixel = 0;
    EXPECT_THROW(encode_pcx_256(&pixel, 0, 1, pal.data()), std::invalid_argument);
    EXPECT_THROW(encode_pcx_256(&pixel, 1, 0, pal.data()), std::invalid_argument);
    EXPECT_THROW(encode_pcx_256(nullptr, 1, 1, pal.data()), std::invalid_argument);
}

}  // namespace

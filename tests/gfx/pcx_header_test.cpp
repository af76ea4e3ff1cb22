/*
 * Checks how the 128-byte PCX header becomes a record and how read_header turns its picture window
 * into the globals width and height. Most tests build a header with a chosen window, write it to a
 * scratch folder, call read_header and compare the two globals. The arithmetic is 16-bit and
 * wraps, and bytes that a short file lacks count as zero. Since read_header returns 1 with or
 * without a file, the globals are preset to known values, which reveals whether they were stored.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/pcx/pcx_header.h"
#include "tests/support/headless_machine.h"
#include "tests/support/pcx_files.h"

namespace {

using namespace gfx;
using testing_support::write_file;

// 128 header bytes with the picture window set and nothing else.
std::vector<uint8_t> window_header(uint16_t xstart, uint16_t ystart, uint16_t xend, uint16_t yend) {
    // The window is four 16-bit words at offsets 4 to 11, low byte first: an xend of 319 is
    // 0x013F, stored as 3F at offset 8 and 01 at offset 9.
    std::vector<uint8_t> h(128, 0);
    const uint16_t v[] = {xstart, ystart, xend, yend};
    for (int i = 0; i < 4; ++i) {
        h[4 + 2 * i] = static_cast<uint8_t>(v[i] & 0xFF);
        h[5 + 2 * i] = static_cast<uint8_t>(v[i] >> 8);
    }
    return h;
}

class PcxHeader : public testing_support::HeadlessMachine {
protected:
    void SetUp() override {
        HeadlessMachine::SetUp();
        // Preset so that a call which stores no size can be told from one that does.
        width = 0x1234;
        height = 0x5678;
    }
    testing_support::ScratchDir dir;
};

TEST(PcxHeaderRecord, EveryMemberComesFromItsOwnBytesLittleEndian) {
    uint8_t bytes[128];
    // Each byte holds its offset plus one, so a value names the place it was read from: xstart, at
    // offsets 4 and 5, reads 05 06 and must be 0x0605. A swapped or shifted member gives a
    // different number.
    for (int i = 0; i < 128; ++i) bytes[i] = static_cast<uint8_t>(i + 1);
    const PCXHeader h = detail::decode_pcx_header(bytes);
    EXPECT_EQ(h.id, 1);
    EXPECT_EQ(h.version, 2);
    EXPECT_EQ(h.rle, 3);
    EXPECT_EQ(h.bpp, 4);
    EXPECT_EQ(h.xstart, 0x0605);
    EXPECT_EQ(h.ystart, 0x0807);
    EXPECT_EQ(h.xend, 0x0A09);
    EXPECT_EQ(h.yend, 0x0C0B);
    EXPECT_EQ(h.hres, 0x0E0D);
    EXPECT_EQ(h.vres, 0x100F);
    EXPECT_EQ(h.pal[0], 17);
    EXPECT_EQ(h.pal[47], 64);
    EXPECT_EQ(h.rsvd1, 65);
    EXPECT_EQ(h.nbitp, 66);
    EXPECT_EQ(h.bytesperline, 0x4443);
    EXPECT_EQ(h.paltype, 0x4645);
    EXPECT_EQ(h.hsize, 0x4847);
    EXPECT_EQ(h.vsize, 0x4A49);
    EXPECT_EQ(h.rsvd2[0], 75);
    // The last element is byte 127 of the header, so the record covers all 128 bytes.
    EXPECT_EQ(h.rsvd2[53], 128);
}

// The size is end minus start plus one, kept to 16 bits: 319 - 0 + 1 = 320, while 8 - 10 + 1 = -1
// becomes 65535.
TEST_F(PcxHeader, SizeIsTheWindowModulo65536) {
    const struct {
        uint16_t xstart, ystart, xend, yend;
        uint16_t width, height;
    } cases[] = {
        {0, 0, 319, 199, 320, 200},
        {10, 20, 10, 20, 1, 1},
        {10, 20, 9, 19, 0, 0},          // end one below start
        {10, 20, 8, 18, 65535, 65535},  // two below
        {0, 0, 0xFFFF, 0xFFFF, 0, 0},   // the full range wraps to 0
        {0xFFFF, 0xFFFF, 0, 0, 2, 2},
        {0x0100, 0x0200, 0x01FF, 0x0263, 256, 100},  // high bytes matter
    };
    const std::string path = dir.file("size.pcx");
    for (const auto& c : cases) {
        write_file(path, window_header(c.xstart, c.ystart, c.xend, c.yend));
        EXPECT_EQ(read_header(path.c_str()), 1);
        EXPECT_EQ(width, c.width) << c.xstart << ".." << c.xend;
        EXPECT_EQ(height, c.height) << c.ystart << ".." << c.yend;
    }
    // The output is not cleared between cases, so this one check covers all of them.
    EXPECT_EQ(host.stdout_text(), "");
}

TEST_F(PcxHeader, BytesPastTheEndOfAShortFileCountAsZero) {
    // xstart 2, ystart 3, xend 0x0140, yend 0x01C8, cut after `length` bytes.
    const std::vector<uint8_t> full = window_header(2, 3, 0x0140, 0x01C8);
    const struct {
        size_t length;
        uint16_t width, height;
    } cases[] = {
        {0, 1, 1},
        {5, 0xFFFF, 1},  // xstart 2, the rest 0
        {8, 0xFFFF, 0xFFFE},
        {9, 0x003F, 0xFFFE},   // xend has only its low byte 40h
        {11, 0x013F, 0x00C6},  // yend has only its low byte C8h
        {12, 0x013F, 0x01C6},
    };
    const std::string path = dir.file("short.pcx");
    for (const auto& c : cases) {
        write_file(path,
                   std::vector<uint8_t>(full.begin(), full.begin() + static_cast<long>(c.length)));
        EXPECT_EQ(read_header(path.c_str()), 1);
        EXPECT_EQ(width, c.width) << c.length << " bytes";
        EXPECT_EQ(height, c.height) << c.length << " bytes";
    }
}

TEST_F(PcxHeader, MissingFileIsReportedWithoutLineFeedAndKeepsTheSize) {
    const std::string path = dir.file("absent.pcx");
    EXPECT_EQ(read_header(path.c_str()), 1);
    EXPECT_EQ(host.stdout_text(), "Errore: Impossibile trovare il file : " + path);
    EXPECT_EQ(width, 0x1234);
    EXPECT_EQ(height, 0x5678);
}

}  // namespace

/*
 * Checks that far_span and for_each_piece turn a far pointer and a count into plain host memory,
 * and that fread into a far pointer stores by the same rule. A stretch has at most two pieces: one
 * up to the end of the segment and, if the offset wraps, one from the segment's start. The
 * yardstick is access byte by byte, where a 16-bit offset wraps inside its segment.
 */
#include "pc/far_span.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "pc/dos.h"
#include "tests/support/headless_machine.h"
#include "tests/support/whole_heap.h"

namespace {

using pc::far_ptr;
using pc::far_span;

class FarSpan : public testing_support::HeadlessMachine {
protected:
    void SetUp() override {
        HeadlessMachine::SetUp();
        testing_support::own_whole_heap();  // the test picks its own segments
    }
};

TEST_F(FarSpan, ResolvesOnceAndStopsAtTheWrap) {
    const struct {
        uint16_t offset;
        // The first piece is the smaller of count and 10000h - offset: from FF01h 255 bytes are
        // left, so 256 split into 255 and 1.
        uint32_t count, first;
    } cases[] = {
        {0x0000, 64000, 64000}, {0x0001, 65535, 65535}, {0x0001, 65536, 65535},
        {0xFF00, 256, 256},     {0xFF01, 256, 255},     {0xFFFF, 2, 1},
        {0x1234, 0, 0},         {0x0000, 70000, 65536},  // one segment at most
    };
    for (const auto& c : cases) {
        const far_ptr<uint8_t> p(0x2000, c.offset);
        const far_span<uint8_t> span(p, c.count);
        EXPECT_EQ(span.first_piece(), c.first) << std::hex << c.offset;
        EXPECT_EQ(span.contiguous(), span.first_piece() == span.size()) << std::hex << c.offset;
        EXPECT_EQ(span.data(), machine->memory().data() + p.linear());
        // wrapped() is the segment's start even when nothing wraps.
        EXPECT_EQ(span.wrapped(), machine->memory().data() + 0x20000);
    }
}

TEST_F(FarSpan, PiecesCoverTheStretchInFarOrder) {
    // Each piece written through its host pointer lands where the far pointer
    // loop would put the same bytes.
    std::mt19937 gen(11);
    for (int trial = 0; trial < 200; ++trial) {
        // Segments run from 1000h to 8FFFh, so the highest byte touched is 9FFEFh, still below
        // video memory at A0000h.
        const far_ptr<uint8_t> start(static_cast<uint16_t>(0x1000 + gen() % 0x8000),
                                     static_cast<uint16_t>(gen()));
        // The first 100 trials take any length up to a full segment; the rest end 0 to 63 bytes
        // past the wrap, where an error by one would show.
        const uint32_t count =
            trial < 100 ? gen() % 0x10001 : 0x10000 - start.offset() + gen() % 64;
        // Bytes left by the trial before could otherwise pass for this one's.
        machine->memory().clear();
        std::vector<uint32_t> done_at;
        // done is the number of bytes in earlier pieces, so the pattern runs on unbroken across
        // the wrap.
        pc::for_each_piece(start, count, [&](uint8_t* host, uint32_t n, uint32_t done) {
            done_at.push_back(done);
            for (uint32_t k = 0; k < n; ++k) host[k] = static_cast<uint8_t>(done + k + 1);
        });
        ASSERT_LE(done_at.size(), 2u);
        const uint32_t covered = std::min<uint32_t>(count, 0x10000);
        // The step grows with k, from 1 below 64 to 2 at 64 and so on, to keep the number of
        // checks small.
        for (uint32_t k = 0; k < covered; k += 1 + k / 64) {
            ASSERT_EQ(start[static_cast<uint16_t>(k)], static_cast<uint8_t>(k + 1))
                << trial << " byte " << k;
        }
    }
}

TEST_F(FarSpan, OverlapIsOfHostBytes) {
    const far_span<uint8_t> a(far_ptr<uint8_t>(0x2000, 0), 64000);
    // 2F9F0h lies 63984 bytes above 20000h, so these 16 bytes take in the last byte of a.
    EXPECT_TRUE(
        a.overlaps(far_span<uint8_t>(far_ptr<uint8_t>(0x2F9F, 0), 16)));  // ends at byte 63999 + 16
    EXPECT_FALSE(
        a.overlaps(far_span<uint8_t>(far_ptr<uint8_t>(0x2FA0, 0), 16)));  // starts at byte 64000
    // 1FFF:000F is 1FFFFh, whose second byte is 20000h, the first of a; one offset lower, both
    // bytes stay below it.
    EXPECT_TRUE(a.overlaps(far_span<uint8_t>(far_ptr<uint8_t>(0x1FFF, 0x000F), 2)));
    EXPECT_FALSE(a.overlaps(far_span<uint8_t>(far_ptr<uint8_t>(0x1FFF, 0x000E), 2)));
}

// fread into a far pointer stores like a byte loop on it: wrapping in its
// segment, stopping at the end of the file.
TEST_F(FarSpan, FileReadsWrapLikeAByteLoop) {
    std::mt19937 gen(3);
    std::vector<uint8_t> contents(70000);
    for (auto& b : contents) b = static_cast<uint8_t>(gen());
    // A writable array, since mkstemp puts the real name in place of the Xs and fopen uses it
    // below.
    char path[] = "/tmp/wave-far-read-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
    close(fd);
    const struct {
        uint16_t offset, size, count;
    } cases[] = {
        {0x0001, 1, 1000},  {0xFF01, 1, 600},  {0xFFFF, 3, 5},
        {0x8001, 2, 40000}, {0x0003, 7, 9999},  // past the end
    };
    for (const auto& c : cases) {
        machine->memory().clear();
        const far_ptr<uint8_t> dst(0x3000, c.offset);
        dos::FILE* f = dos::fopen(path, "rb");
        ASSERT_NE(f, nullptr);
        const uint16_t got = dos::fread(dst, c.size, c.count, f);
        dos::fclose(f);
        // The file caps the read: 40000 items of 2 bytes ask for 80000, but 70000 are there,
        // giving 35000 items.
        const uint32_t bytes =
            std::min<uint32_t>(uint32_t{c.size} * c.count, static_cast<uint32_t>(contents.size()));
        EXPECT_EQ(got, bytes / c.size);
        std::vector<uint8_t> expected(0x10000, 0);
        // Filled in file order, so where a read is longer than 65536 bytes the later ones
        // overwrite the first, as in a byte loop.
        for (uint32_t k = 0; k < bytes; ++k)
            expected[static_cast<uint16_t>(c.offset + k)] = contents[k];
        // The whole segment is compared, so a byte stored outside the stretch shows up too.
        for (uint32_t o = 0; o < 0x10000; ++o) {
            ASSERT_EQ(far_ptr<uint8_t>(0x3000, 0)[static_cast<uint16_t>(o)], expected[o])
                << std::hex << c.offset << " " << o;
        }
    }
    std::remove(path);
}

}  // namespace

/*
 * Checks how the far heap hands out and takes back blocks, both through the dos:: calls and on
 * machine->heap() itself. A block takes a whole 64 KiB segment however few bytes it asked for, and
 * starts at offset 0. A request that cannot be met gives a null far pointer, and a release counts
 * only when it names the start of a live block.
 */
#include <gtest/gtest.h>

#include "pc/dos.h"
#include "tests/support/headless_machine.h"

namespace {

class Heap : public testing_support::HeadlessMachine {};

TEST_F(Heap, BlocksOwnWholeSegmentsBelowVideoMemory) {
    std::vector<dos::far_ptr<uint8_t>> blocks;
    for (int i = 0; i < pc::FarHeap::kMaxBlocks; ++i) {
        const auto b = dos::farmalloc(64000);
        ASSERT_FALSE(b.is_null()) << i;
        EXPECT_EQ(b.offset(), 0);
        EXPECT_EQ(b.segment() % 0x1000, 0);
        EXPECT_GE(b.segment(), 0x1000);
        EXPECT_LT(b.segment(), 0xA000);
        blocks.push_back(b);
    }
    // Even one byte needs a segment of its own, so the size makes no difference once all blocks
    // are taken.
    EXPECT_TRUE(dos::farmalloc(1).is_null());  // full
    dos::farfree(blocks[3]);
    EXPECT_EQ(dos::farmalloc(10), blocks[3]);  // the freed segment is served again
}

TEST_F(Heap, SizesOutsideOneSegmentAndEmptyRequestsFail) {
    EXPECT_TRUE(dos::malloc(0).is_null());
    EXPECT_TRUE(dos::farmalloc(0).is_null());
    EXPECT_TRUE(dos::farmalloc(0x10001).is_null());
    EXPECT_FALSE(dos::farmalloc(0x10000).is_null());
    EXPECT_FALSE(dos::malloc(0xFFFF).is_null());
}

TEST_F(Heap, TestsCanFailTheNextAllocations) {
    // The count is shared by both allocators: farmalloc uses up one failure, malloc the other, and
    // the third request succeeds.
    machine->heap().fail_next(2);
    EXPECT_TRUE(dos::farmalloc(100).is_null());
    EXPECT_TRUE(dos::malloc(100).is_null());
    EXPECT_FALSE(dos::malloc(100).is_null());
}

TEST_F(Heap, StrayFreesAreIgnored) {
    const auto b = dos::farmalloc(16);
    // An address inside the block is refused and must leave it allocated, or the proper release
    // below would fail.
    EXPECT_FALSE(machine->heap().release(dos::far_ptr<const uint8_t>(b.segment(), 4)));
    EXPECT_FALSE(machine->heap().release(dos::far_ptr<const uint8_t>(0xA000, 0)));
    EXPECT_TRUE(machine->heap().release(b));
    EXPECT_FALSE(machine->heap().release(b));  // double free
    EXPECT_EQ(machine->heap().blocks_in_use(), 0);
}

TEST_F(Heap, ANameLastsAsLongAsItsBlock) {
    const auto b = dos::farmalloc(64000);
    dos::name_block(b, "virtualscreen");
    dos::name_block(b + 1, "not a block start");  // ignored, as a stray free is
    // This is a copy taken before the free; the checks after it ask the heap again.
    const pc::FarHeap::BlockInfo named = machine->heap().block(0);
    EXPECT_EQ(named.segment, b.segment());
    EXPECT_EQ(named.bytes, 64000u);
    EXPECT_STREQ(named.name, "virtualscreen");
    dos::farfree(b);
    EXPECT_EQ(machine->heap().block(0).bytes, 0u);
    EXPECT_EQ(machine->heap().block(0).name, nullptr);
    dos::farmalloc(10);  // the next block in that segment starts unnamed
    EXPECT_EQ(machine->heap().block(0).name, nullptr);
}

}  // namespace

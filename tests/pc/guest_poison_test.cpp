// Built only where guest memory no allocation owns is marked (the sanitizer
// build): a stray access is reported with its stack, an owned one is not.
#include <gtest/gtest.h>

#include "gfx/video/video.h"
#include "pc/dos.h"
#include "pc/guest_poison.h"
#include "tests/support/headless_machine.h"

namespace {

class GuestPoison : public testing_support::HeadlessMachine {};

TEST_F(GuestPoison, TheBuildMarksUnownedBytes) {
    EXPECT_TRUE(pc::poison::enabled());
}

TEST_F(GuestPoison, ABlockOwnsWhatItAskedForAndNothingPast) {
    const auto block = dos::farmalloc(100);
    block[99] = 1;
    EXPECT_DEATH(block[100] = 1, "use-after-poison");
    EXPECT_DEATH(dos::far_fill(block, 0, 101), "use-after-poison");
}

TEST_F(GuestPoison, FreeSegmentsAndFreedBlocksBelongToNoOne) {
    EXPECT_DEATH(dos::far_ptr<uint8_t>(0x5000, 0)[0] = 1, "use-after-poison");
    const auto block = dos::farmalloc(0x10000);
    block[0xFFFF] = 1;
    dos::farfree(block);
    EXPECT_DEATH(block[0] = 1, "use-after-poison");
}

TEST_F(GuestPoison, TheFireSeedRowsBelongToTheScreenBuffer) {
    ASSERT_EQ(gfx::create_screen(2), 0);
    gfx::virtualscreen[64639] = 1;  // the second seed row's last byte
    EXPECT_DEATH(gfx::virtualscreen[64640] = 1, "use-after-poison");
    EXPECT_DEATH(gfx::tempscreen[64000] = 1, "use-after-poison");
}

TEST_F(GuestPoison, AnOffByOneCopyIsReportedWithItsStack) {
    ASSERT_EQ(gfx::create_screen(2), 0);
    EXPECT_DEATH(dos::far_copy(gfx::tempscreen, gfx::virtualscreen, 64001),
                 "use-after-poison.*\n(.*\n)*.*far_copy");
}

}  // namespace

/*
 * Checks the basic video layer on an emulated machine: buffer allocation, pixel access, clearing
 * and copying, mode changes and the retrace wait. Screen pointers are globals that outlive a
 * test's machine, so the fixture nulls them and tests that draw call create_screen first. Drawing
 * goes to a buffer and becomes readable through read_pixel only after copyscr has moved it to the
 * frame.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "gfx/video/video.h"
#include "pc/input_status.h"
#include "tests/support/headless_machine.h"
#include "tests/support/guest_slack.h"

namespace {

using namespace gfx;

class Video : public testing_support::HeadlessMachine {
protected:
    void SetUp() override {
        HeadlessMachine::SetUp();
        physicalscreen = {};
        virtualscreen = {};
        tempscreen = {};
    }
    // Linear address of segment A000h. The pointer belongs to the current machine, so fetch it
    // again if the machine is replaced.
    uint8_t* frame() { return machine->memory().data() + 0xA0000; }
};

TEST_F(Video, ScreenSizeIsSetBeforeMain) {
    EXPECT_EQ(SCREEN_SIZE, 64000);
}

// Only counts 1 and 2 allocate; other counts succeed without touching the heap. A failure returns
// 1 and does not undo earlier work: with count 2 and one allocation allowed, the first buffer
// stays in use.
TEST_F(Video, CreateScreenAllocatesByCount) {
    const struct {
        int16_t numscreen;
        int fail_after;  // allocations that succeed before the heap fails; -1 never
        int16_t result;
        bool virtual_set, temp_set;
        int blocks;
    } cases[] = {
        {0, -1, 0, false, false, 0}, {3, -1, 0, false, false, 0}, {-1, -1, 0, false, false, 0},
        {1, -1, 0, true, false, 1},  {2, -1, 0, true, true, 2},   {1, 0, 1, false, false, 0},
        {2, 0, 1, false, false, 0},  {2, 1, 1, true, false, 1},
    };
    // Pointers left from before: an allocation that is asked for and fails
    // leaves its pointer null; one not asked for keeps what it had.
    const far_ptr<uint8_t> old_virtual(0x1234, 0x10);
    const far_ptr<int8_t> old_temp(0x4321, 0x20);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "numscreen " << c.numscreen << ", fail after " << c.fail_after);
        // A new machine gives each case an empty heap, which the fixed addresses 1000:0 and 2000:0
        // below depend on.
        machine = std::make_unique<pc::Machine>(host);
        physicalscreen = {};
        virtualscreen = old_virtual;
        tempscreen = old_temp;
        if (c.fail_after >= 0) machine->heap().set_capacity(c.fail_after);
        EXPECT_EQ(create_screen(c.numscreen), c.result);
        // The frame pointer is set in every case, including failures and counts that allocate
        // nothing.
        EXPECT_EQ(physicalscreen, dos::video_frame());
        const bool virtual_asked = c.numscreen == 1 || c.numscreen == 2;
        // The second buffer is requested only after the first succeeds, so with count 2 and no
        // allocations allowed tempscreen keeps its old value.
        const bool temp_asked = c.numscreen == 2 && (c.fail_after < 0 || c.fail_after >= 1);
        EXPECT_EQ(virtualscreen, c.virtual_set
                                     ? far_ptr<uint8_t>(0x1000, 0)
                                     : (virtual_asked ? far_ptr<uint8_t>() : old_virtual));
        EXPECT_EQ(tempscreen, c.temp_set ? far_ptr<int8_t>(0x2000, 0)
                                         : (temp_asked ? far_ptr<int8_t>() : old_temp));
        EXPECT_EQ(machine->heap().blocks_in_use(), c.blocks);
        // The first buffer's block owns the fire's seed rows too.
        if (c.virtual_set) {
            // 64640 is 64000 plus two more rows of 320 bytes.
            EXPECT_EQ(machine->heap().block_size(virtualscreen), 64640u);
        }
        if (c.temp_set) {
            EXPECT_EQ(machine->heap().block_size(tempscreen), 64000u);
        }
    }
}

// The offset is 320 * y + x, unchecked: (320, 0) gives 320 and (319, 199) gives 63999. Stored
// bytes are unsigned but read_pixel returns them signed, so -1 is 255 in the buffer and -1 again
// when read.
TEST_F(Video, PixelsAddressRowsOf320WithoutClipping) {
    ASSERT_EQ(create_screen(1), 0);
    clrscreen(virtualscreen);
    putpixel(320, 0, 5, virtualscreen);  // column 0 of row 1
    putoffpixel(321, 6, virtualscreen);  // column 1 of row 1
    putpixel(319, 199, -1, virtualscreen);
    EXPECT_EQ(virtualscreen[320], 5);
    EXPECT_EQ(virtualscreen[321], 6);
    EXPECT_EQ(virtualscreen[63999], 255);
    // read_pixel reads the video frame, not the buffer drawn into.
    EXPECT_EQ(read_pixel(0, 1), 0);
    copyscr(physicalscreen, virtualscreen);
    EXPECT_EQ(read_pixel(0, 1), 5);
    EXPECT_EQ(readoff_pixel(321), 6);
    EXPECT_EQ(read_pixel(319, 199), -1);
}

TEST_F(Video, ClearAndCopyMoveExactly64000Bytes) {
    ASSERT_EQ(create_screen(2), 0);
    testing_support::claim_slack(virtualscreen);
    testing_support::claim_slack(tempscreen);
    // Fills the full 64 KB segment, so byte 64000 can show whether the clear ran too far.
    dos::far_fill(virtualscreen, 0x77, 0x10000);  // the block's slack too
    clrscreen(virtualscreen);
    for (uint32_t i = 0; i < 64000; ++i) ASSERT_EQ(virtualscreen[static_cast<uint16_t>(i)], 0) << i;
    EXPECT_EQ(virtualscreen[64000], 0x77);

    // Neighbouring bytes differ by 7 modulo 256, so a copy shifted by one byte would not match.
    for (uint32_t i = 0; i < 64000; ++i) frame()[i] = static_cast<uint8_t>(i * 7);
    frame()[64000] = 0x42;
    copyscr(tempscreen, physicalscreen);  // destination first: the frame into the buffer
    EXPECT_EQ(0, std::memcmp(frame(), machine->memory().data() + tempscreen.linear(), 64000));
    // The marker sits just past the picture in the frame; finding it here would mean the copy
    // moved more than 64000 bytes.
    EXPECT_NE(tempscreen[64000], 0x42);
}

TEST_F(Video, ModesGoThroughTheVideoBios) {
    machine->trace().start();
    set_vga_mode();
    set_text_mode();
    using K = pc::TraceEvent::Kind;
    // Compares the complete trace, so each mode change must be a single interrupt 10h with the
    // mode in the low byte and nothing else recorded.
    const std::vector<pc::TraceEvent> expected = {{K::Interrupt, 0x10, 0x0013},
                                                  {K::Interrupt, 0x10, 0x0003}};
    EXPECT_EQ(machine->trace().events(), expected);
}

TEST_F(Video, WaitRetraceReturnsAtTheEndOfARetrace) {
    using pc::RetraceTiming;
    auto& clock = host.virtual_clock();
    const uint64_t in_retrace = 4 * RetraceTiming::kFrameNs + 100;
    clock.wait_until(in_retrace);
    wait_retrace();  // in progress: its own end, not the next one's
    EXPECT_EQ(clock.now_ns(), 4 * RetraceTiming::kFrameNs + RetraceTiming::kRetraceNs);
    // Moves 1 ms past the retrace, so the next call has to wait for retrace 5 to begin and then to
    // end.
    clock.wait_until(clock.now_ns() + 1'000'000);
    wait_retrace();
    EXPECT_EQ(clock.now_ns(), 5 * RetraceTiming::kFrameNs + RetraceTiming::kRetraceNs);
}

}  // namespace

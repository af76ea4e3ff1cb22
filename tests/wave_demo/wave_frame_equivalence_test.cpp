// A wave frame against the row loop it replaces (CopiaLinea_posY and VLine on
// far pointers), at every amplitude and phase, with buffers at odd offsets,
// across the wrap, and sharing bytes with the video frame.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "gfx/video/video.h"
#include "tests/support/headless_machine.h"
#include "tests/support/whole_heap.h"
#include "wave_demo/wave.h"

namespace {

using gfx::far_ptr;

// The frame as the plain loop of the program.
void reference_frame() {
    int16_t shift = wave::t1;
    int16_t phase = wave::t;
    for (int16_t row = 0; row < 200; ++row) {
        phase = static_cast<int16_t>(phase + 1);
        shift = static_cast<int16_t>(wave::sinT[phase % 360] * wave::SPEED / 960);
        const int16_t s = static_cast<int16_t>(shift + row);
        if (s >= 1 && s <= 198) {
            wave::CopiaLinea_posY(s, row, gfx::virtualscreen, gfx::physicalscreen);
        } else {
            wave::VLine(row, 0);
        }
    }
    wave::y = 200;
    wave::t1 = shift;
    wave::t = static_cast<int16_t>((phase - 199) % 360);
}

class WaveFrameEquivalence : public testing_support::HeadlessMachine {
protected:
    void SetUp() override {
        HeadlessMachine::SetUp();
        ASSERT_EQ(gfx::create_screen(1), 0);
        testing_support::own_whole_heap();  // the test picks its own segments
        wave::MakeSinCos();
    }
    void TearDown() override {
        wave::SPEED = 0;
        wave::t = wave::t1 = wave::y = 0;
        HeadlessMachine::TearDown();
    }
    void randomise(uint32_t seed) {
        std::mt19937 gen(seed);
        uint8_t* ram = machine->memory().data();
        for (uint32_t i = 0x60000; i < 0xB0000; ++i) ram[i] = static_cast<uint8_t>(gen());
    }
    std::vector<uint8_t> memory() {
        const uint8_t* ram = machine->memory().data();
        return {ram + 0x60000, ram + 0xB0000};
    }
};

TEST_F(WaveFrameEquivalence, EveryAmplitudeAndBufferGivesTheRowLoopsFrame) {
    std::mt19937 gen(53);
    const struct {
        far_ptr<uint8_t> from, to;
    } cases[] = {
        {far_ptr<uint8_t>(0x6000, 0), far_ptr<uint8_t>(0xA000, 0)},       // the demo's buffers
        {far_ptr<uint8_t>(0x6000, 0x0001), far_ptr<uint8_t>(0xA000, 0)},  // odd start
        {far_ptr<uint8_t>(0x6000, 0x0601), far_ptr<uint8_t>(0xA000, 0)},  // rows past the wrap
        {far_ptr<uint8_t>(0x6000, 0), far_ptr<uint8_t>(0x7000, 0xFF01)},  // the copies wrap
        {far_ptr<uint8_t>(0x9F00, 0x0013), far_ptr<uint8_t>(0xA000, 0)},  // reads the video frame
        {far_ptr<uint8_t>(0xA000, 0), far_ptr<uint8_t>(0xA000, 0)},       // one buffer
        {far_ptr<uint8_t>(0x6000, 0), far_ptr<uint8_t>(0x6001, 0x0003)},  // overlapping
    };
    for (const auto& c : cases) {
        for (int trial = 0; trial < 12; ++trial) {
            gfx::virtualscreen = c.from;
            gfx::physicalscreen = c.to;
            const auto speed = static_cast<int16_t>(trial < 2 ? trial * 105 : gen() % 106);
            const auto t = static_cast<int16_t>(gen() % 360), t1 = static_cast<int16_t>(gen() % 20);
            const uint32_t seed = gen();
            wave::SPEED = speed, wave::t = t, wave::t1 = t1, wave::y = 0;
            randomise(seed);
            reference_frame();
            const std::vector<uint8_t> expected = memory();
            const int16_t expected_t = wave::t, expected_t1 = wave::t1;

            wave::SPEED = speed, wave::t = t, wave::t1 = t1, wave::y = 0;
            randomise(seed);
            wave::detail::draw_frame();
            ASSERT_EQ(memory(), expected)
                << std::hex << c.from.segment() << ":" << c.from.offset() << " to "
                << c.to.segment() << ":" << c.to.offset() << std::dec << " SPEED " << speed;
            EXPECT_EQ(wave::t, expected_t);
            EXPECT_EQ(wave::t1, expected_t1);
            EXPECT_EQ(wave::y, 200);
        }
    }
}

// The frame is worked out from the amplitude and the sine table; a table
// changed in place, or an amplitude the keys never reach, must still give the
// row loop's frame, frame after frame.
TEST_F(WaveFrameEquivalence, ChangedSineTableAndAnyAmplitudeGiveTheRowLoopsFrame) {
    gfx::virtualscreen = far_ptr<uint8_t>(0x6000, 0);
    gfx::physicalscreen = far_ptr<uint8_t>(0xA000, 0);
    std::mt19937 gen(97);
    const struct {
        int16_t speed;
        bool random_table;
    } cases[] = {{105, false},  {105, true},    {3, true},
                 {-105, false}, {32767, false}, {-32768, true}};
    for (const auto& c : cases) {
        wave::MakeSinCos();
        if (c.random_table) {
            for (int8_t& v : wave::sinT) v = static_cast<int8_t>(gen() % 255 - 127);
        }
        for (int frame = 0; frame < 3; ++frame) {
            const auto t = static_cast<int16_t>(gen() % 360);
            const uint32_t seed = gen();
            wave::SPEED = c.speed, wave::t = t, wave::t1 = 0, wave::y = 0;
            randomise(seed);
            reference_frame();
            const std::vector<uint8_t> expected = memory();
            const int16_t expected_t1 = wave::t1;

            wave::SPEED = c.speed, wave::t = t, wave::t1 = 0, wave::y = 0;
            randomise(seed);
            wave::detail::draw_frame();
            ASSERT_EQ(memory(), expected) << "SPEED " << c.speed << " frame " << frame;
            EXPECT_EQ(wave::t1, expected_t1);
            // The next frame changes one table entry: the frame must follow it.
            wave::sinT[gen() % 360] = static_cast<int8_t>(gen() % 255 - 127);
        }
    }
}

}  // namespace

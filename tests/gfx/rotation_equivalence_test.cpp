// The rotation against the plain loop it replaces: every angle, a spread of
// scales, buffers at offset 0 (the walk), at odd offsets whose indices wrap
// (the far-pointer loop), a buffer turned onto itself, and a changed row table.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "gfx/effects/rotation.h"
#include "gfx/video/video.h"
#include "tests/support/headless_machine.h"
#include "tests/support/whole_heap.h"

namespace {

using namespace gfx;

// The routine as the plain loop on far pointers, multiplications per pixel.
void reference_rotate(far_ptr<int8_t> image, far_ptr<int8_t> screen, int16_t angle, int16_t scale) {
    const auto turn = static_cast<uint8_t>(255 - angle);
    const int32_t c = cosTab[turn], s = sinTab[turn];
    const int32_t S = scaleTab[std::clamp<int16_t>(scale, 0, 1009)];
    for (int16_t y = -100; y <= 99; ++y) {
        const auto ys = static_cast<int16_t>((int32_t{y} * s) >> 10);
        const auto yc = static_cast<int16_t>((int32_t{y} * c) >> 10);
        const auto row = static_cast<uint16_t>(yTab[y + 100]);
        for (int16_t x = -160; x <= 159; ++x) {
            const auto xT = static_cast<int16_t>(((((int32_t{x} * c) >> 10) - ys) * S) >> 10);
            const auto yT = static_cast<int16_t>(((((int32_t{x} * s) >> 10) + yc) * S) >> 10);
            if (xT > -160 && xT < 160 && yT > -100 && yT < 100) {
                const auto from =
                    static_cast<uint16_t>(static_cast<uint16_t>(yTab[yT + 100]) + xT + 160);
                screen[static_cast<uint16_t>(row + x + 160)] = image[from];
            }
        }
    }
}

class RotationEquivalence : public testing_support::HeadlessMachine {
protected:
    void SetUp() override {
        HeadlessMachine::SetUp();
        testing_support::own_whole_heap();  // the test picks its own segments
        InitTables();
    }
    void TearDown() override {
        InitTables();
        HeadlessMachine::TearDown();
    }
    // Two segments of random bytes, the same before each of the two runs.
    void fill(uint32_t seed) {
        std::mt19937 gen(seed);
        for (uint32_t i = 0; i < 2 * 0x10000; ++i)
            machine->memory().data()[0x50000 + i] = static_cast<uint8_t>(gen());
    }
    std::vector<uint8_t> segments() {
        const uint8_t* p = machine->memory().data() + 0x50000;
        return {p, p + 2 * 0x10000};
    }
    void expect_same(far_ptr<int8_t> image, far_ptr<int8_t> screen, int16_t angle, int16_t scale,
                     uint32_t seed) {
        fill(seed);
        reference_rotate(image, screen, angle, scale);
        const std::vector<uint8_t> expected = segments();
        fill(seed);
        RotateFullScreenImage(image, screen, angle, scale);
        ASSERT_EQ(segments(), expected)
            << "angle " << angle << " scale " << scale << std::hex << " image " << image.segment()
            << ":" << image.offset() << " screen " << screen.segment() << ":" << screen.offset();
    }
};

const far_ptr<int8_t> kFirst(0x5000, 0), kSecond(0x6000, 0);

TEST_F(RotationEquivalence, EveryAngleAtManyScales) {
    std::mt19937 gen(29);
    for (int16_t angle = -3; angle <= 258; ++angle) {
        // Unit scale, double size, the smallest picture, and random scales.
        const int16_t scale = angle % 5 == 0   ? 63
                              : angle % 5 == 1 ? 31
                              : angle % 5 == 2 ? 1009
                                               : static_cast<int16_t>(gen() % 1100 - 40);
        expect_same(kFirst, kSecond, angle, scale, static_cast<uint32_t>(angle + 1000));
    }
}

TEST_F(RotationEquivalence, OddOffsetsTurnedOntoItselfAndChangedRowTable) {
    std::mt19937 gen(31);
    const struct {
        far_ptr<int8_t> image, screen;
    } cases[] = {
        {kFirst, kFirst},                            // in place
        {far_ptr<int8_t>(0x5000, 0x0001), kSecond},  // odd source
        {kFirst, far_ptr<int8_t>(0x6000, 0x0C35)},   // rows past 64000 − 3125 wrap
        {far_ptr<int8_t>(0x5000, 0xFFFF), far_ptr<int8_t>(0x6000, 0x8001)},
        {far_ptr<int8_t>(0x5000, 0x0010),
         far_ptr<int8_t>(0x5001, 0x0000)},  // overlapping, 16 bytes apart
    };
    for (const auto& c : cases) {
        for (int trial = 0; trial < 6; ++trial) {
            expect_same(c.image, c.screen, static_cast<int16_t>(gen()),
                        static_cast<int16_t>(gen() % 200), gen());
        }
    }
    // A program may rewrite the row table: the rotation follows it.
    for (int i = 0; i < 200; ++i) yTab[i] = static_cast<int16_t>(i * 331);
    expect_same(kFirst, kSecond, 17, 40, 5);
}

}  // namespace

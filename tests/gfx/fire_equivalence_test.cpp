// The fire's vector loops against the byte loop they replace, on random
// fields, sizes and settings, and the passes on fields that start at odd
// offsets or run past the end of their segment.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "gfx/effects/fire.h"
#include "gfx/effects/fire_pass.h"
#include "gfx/simd/dispatch.h"
#include "gfx/video/video.h"
#include "tests/support/headless_machine.h"
#include "tests/support/whole_heap.h"

namespace {

using namespace gfx;

TEST(FirePass, VectorLoopsMatchTheByteLoop) {
    std::mt19937 gen(17);
    using Pass = void (*)(uint8_t*, uint32_t, uint32_t, uint8_t, uint8_t, uint8_t);
    // Every loop this processor runs, and the dispatcher.
    std::vector<Pass> passes = {detail::fire_pass, detail::fire_pass_portable};
#if WAVE_HAVE_AVX2_PATH
    if (simd::widest() >= simd::Width::Avx2) passes.push_back(detail::fire_pass_avx2);
    if (simd::widest() >= simd::Width::Avx512) passes.push_back(detail::fire_pass_avx512);
#endif
    for (int trial = 0; trial < 400; ++trial) {
        const uint32_t row = trial < 8 ? 2 + trial : 2 + gen() % 400;
        const uint32_t pixels = trial % 5 == 0 ? 64000 : gen() % 3000;
        const auto max_height =
            static_cast<uint8_t>(trial % 7 == 0 ? (trial % 2 ? 0 : 255) : gen());
        // Every third trial with steps of 1, the defaults, which a loop may take apart.
        const auto cooling = static_cast<uint8_t>(trial % 3 == 1 ? 1 : gen());
        const auto heating = static_cast<uint8_t>(trial % 3 == 1 ? 1 : gen());
        std::vector<uint8_t> field(pixels + row + 2 + 32);  // room for the odd start
        for (auto& b : field)
            b = static_cast<uint8_t>(gen() % 4 == 0 ? gen() % 4 : gen());  // many small sums
        // Odd starts: the vector loops assume no alignment.
        const size_t start = 1 + trial % 31;
        std::vector<uint8_t> expected = field;
        detail::fire_pass_bytewise(expected.data() + start, pixels, row, max_height, cooling,
                                   heating);
        for (Pass pass : passes) {
            std::vector<uint8_t> got = field;
            pass(got.data() + start, pixels, row, max_height, cooling, heating);
            ASSERT_EQ(got, expected) << "trial " << trial << " row " << row << " pixels " << pixels;
        }
    }
}

// The pass written as the plain loop on the far pointer, 16-bit offsets and all.
void reference_pass(bool high) {
    const int32_t row = X_SIZE;
    for (uint16_t x = 0; x < SCREEN_SIZE; ++x) {
        auto at = [](int32_t o) -> uint8_t& { return virtualscreen[static_cast<uint16_t>(o)]; };
        const uint16_t sum =
            static_cast<uint16_t>(at(x + 1) + at(x + row - 1) + at(x + row) + at(x + row + 1));
        const uint8_t v = static_cast<uint8_t>(sum >> 2);
        const int8_t cooling = high ? static_cast<int8_t>(FIRE_HEIGHT >> 2) : FIRE_HEIGHT;
        if (v < MAX_HEIGHT && v != 0) {
            at(x) = static_cast<uint8_t>(v - cooling);
        } else if (v < 220) {
            at(x) = static_cast<uint8_t>(v + FIRE_HEIGHT);
        } else {
            at(x) = v;
        }
    }
}

class FireFields : public testing_support::HeadlessMachine {
protected:
    void SetUp() override {
        HeadlessMachine::SetUp();
        testing_support::own_whole_heap();  // the test picks its own segments
    }
    void TearDown() override {
        X_SIZE = 320;
        SCREEN_SIZE = 64000;
        FIRE_HEIGHT = 1;
        MAX_HEIGHT = 128;
        HeadlessMachine::TearDown();
    }
    std::vector<uint8_t> segment() {
        std::vector<uint8_t> bytes(0x10000);
        dos::far_read(bytes.data(), far_ptr<uint8_t>(virtualscreen.segment(), 0), 0x10000);
        return bytes;
    }
};

TEST_F(FireFields, PassesMatchTheFarPointerLoopAtAnyOffsetAndSize) {
    std::mt19937 gen(23);
    const struct {
        uint16_t offset;
        int16_t x_size;
        uint16_t screen_size;
    } cases[] = {
        {0x0000, 320, 64000},  {0x0001, 320, 64000},
        {0x0101, 320, 64000},                       // the fast loop, odd starts
        {0x0180, 320, 64000},                       // the field ends at 65536 + 256: it wraps
        {0xFF01, 320, 64000},                       // starts 255 bytes before the wrap
        {0x0003, 2, 1000},     {0x0007, 33, 5001},  // short rows
        {0x0000, 1, 500},      {0x0000, 0, 500},
        {0x0000, -3, 700},  // neighbours at or before the pixel
        {0x0000, 1000, 65000}, {0x0000, 320, 0},
    };
    for (const auto& c : cases) {
        for (bool high : {false, true}) {
            virtualscreen = far_ptr<uint8_t>(0x4000, c.offset);
            X_SIZE = c.x_size;
            SCREEN_SIZE = c.screen_size;
            FIRE_HEIGHT = static_cast<int8_t>(gen() % 9 - 4);
            MAX_HEIGHT = static_cast<uint8_t>(gen());
            std::vector<uint8_t> start(0x10000);
            for (auto& b : start) b = static_cast<uint8_t>(gen());
            dos::far_write(far_ptr<uint8_t>(0x4000, 0), start.data(), 0x10000);
            reference_pass(high);
            const std::vector<uint8_t> expected = segment();
            dos::far_write(far_ptr<uint8_t>(0x4000, 0), start.data(), 0x10000);
            high ? move_firealto() : move_firebasso();
            ASSERT_EQ(segment(), expected)
                << std::hex << "offset " << c.offset << std::dec << " X_SIZE " << c.x_size
                << " SCREEN_SIZE " << c.screen_size << (high ? " high" : " low");
        }
    }
}

}  // namespace

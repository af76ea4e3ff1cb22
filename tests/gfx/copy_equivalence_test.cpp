// The block copies' row loops against the walk they replace, written out here
// as the byte-at-a-time walk on far pointers: random blocks that clip on every
// side, blocks whose offsets wrap in their segment, buffers at odd offsets,
// overlapping buffers, every transparent colour, through each loop width the
// processor runs.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "gfx/copy/copy.h"
#include "gfx/pcx/pcx_header.h"
#include "gfx/simd/dispatch.h"
#include "tests/support/headless_machine.h"
#include "tests/support/whole_heap.h"

namespace {

using namespace gfx;

// Walks the block one pixel per turn: pw counts the column within the row, limitix and limitiy
// follow the screen position, and both pointers advance whether or not the pixel is drawn. Nothing
// is clipped up front, so the 16-bit truncations and wraps below are part of the result the row
// loops must match.
void reference_copy(bool transparent, far_ptr<int8_t> dst, far_ptr<int8_t> src, int16_t w,
                    int16_t h, int16_t x, int16_t y, int16_t xdest, int16_t ydest, int8_t key) {
    // Sizes count as their 16-bit patterns: a width of -5 walks as 65531.
    const auto uw = static_cast<uint16_t>(w), uh = static_cast<uint16_t>(h);
    int16_t limitix = xdest, limitiy = ydest;
    uint16_t pw = 0;
    const auto ys = static_cast<uint16_t>(y);
    // This is 320 * y + x modulo 65536, so y = -5 with x = 0 starts at offset 63936.
    far_ptr<int8_t> s = src + static_cast<uint16_t>((ys << 8) + (ys << 6) + uint16_t(x));
    far_ptr<int8_t> d = dst + static_cast<uint16_t>(int32_t{ydest} * 320 + xdest);
    // The count keeps its low 16 bits: 330 x 210 is 69300 and leaves 3764 steps, which ends the
    // walk in the twelfth row. A zero width or height gives no steps.
    const auto steps = static_cast<uint16_t>(uint32_t{uw} * uh);
    for (uint16_t offset = 0; offset < steps;) {
        ++offset;
        if (pw == uw) {
            pw = 0;
            limitix = xdest;
            s += static_cast<uint16_t>(320 - uw);
            d += static_cast<uint16_t>(320 - uw);
            limitiy = static_cast<int16_t>(limitiy + 1);
        }
        limitix = static_cast<int16_t>(limitix + 1);
        ++pw;
        // limitix was advanced before this test and limitiy was not, so the pixels that can be
        // drawn lie in columns 0 to 318 and rows 1 to 199.
        if (limitix > 0 && limitix < 320 && limitiy > 0 && limitiy < 200 &&
            (!transparent || *s != key)) {
            *d = *s;
        }
        ++s;
        ++d;
    }
}

class CopyEquivalence : public testing_support::HeadlessMachine {
protected:
    void SetUp() override {
        HeadlessMachine::SetUp();
        testing_support::own_whole_heap();  // the test picks its own segments
    }
    // Two segments of random bytes, with many of the transparent colour.
    void fill(uint32_t seed, uint8_t key) {
        std::mt19937 gen(seed);
        for (uint32_t i = 0; i < 2 * 0x10000; ++i) {
            machine->memory().data()[0x50000 + i] =
                static_cast<uint8_t>(gen() % 3 == 0 ? key : gen());
        }
    }
    std::vector<uint8_t> segments() {
        const uint8_t* p = machine->memory().data() + 0x50000;
        return {p, p + 2 * 0x10000};
    }
};

TEST_F(CopyEquivalence, RowLoopsDrawWhatTheWalkDraws) {
    std::mt19937 gen(53);
    const auto any = [&](int lo, int hi) {
        // A negative lo wraps in the unsigned sum, and the cast to 16 bits brings it back. Both
        // ends are included.
        return static_cast<int16_t>(lo + gen() % (hi - lo + 1));
    };
    for (int trial = 0; trial < 600; ++trial) {
        const bool transparent = trial % 2 == 1;
        // Mostly ordinary blocks, some huge or negative, at offsets that may wrap.
        const int16_t w = trial % 17 == 0 ? any(-5, 2000) : any(0, 330);
        const int16_t h = trial % 13 == 0 ? any(-5, 400) : any(0, 210);
        const int16_t x = any(-40, 340), y = trial % 11 == 0 ? any(-300, 300) : any(-5, 205);
        const int16_t xdest = trial % 7 == 0 ? any(-32768, 32767) : any(-340, 340);
        const int16_t ydest = trial % 9 == 0 ? any(-32768, 32767) : any(-210, 210);
        const auto key = static_cast<int8_t>(gen());
        const far_ptr<int8_t> src(0x5000, trial % 5 == 0 ? static_cast<uint16_t>(gen()) : 0);
        // Inside one segment the walk can read pixels it has already written, so the order of the
        // copying shows in the result.
        const far_ptr<int8_t> dst =
            trial % 23 == 0
                ? far_ptr<int8_t>(0x5000, static_cast<uint16_t>(gen() % 700))  // overlap
                : far_ptr<int8_t>(0x6000, trial % 3 == 0 ? static_cast<uint16_t>(gen()) : 0);
        const uint32_t seed = gen();
        fill(seed, static_cast<uint8_t>(key));
        reference_copy(transparent, dst, src, w, h, x, y, xdest, ydest, key);
        const std::vector<uint8_t> expected = segments();
        for (auto width : {simd::Width::Portable, simd::Width::Avx512}) {
            if (width > simd::widest()) continue;
            simd::limit(width);
            // The same seed rebuilds the bytes the reference started from, since the previous run
            // has drawn over them.
            fill(seed, static_cast<uint8_t>(key));
            if (transparent) {
                copyimmtrasp(dst, src, w, h, x, y, xdest, ydest, key);
            } else {
                copyimm(dst, src, w, h, x, y, xdest, ydest);
            }
            // The limit is lifted before the assertion, because a failed ASSERT leaves the test at
            // once and would keep later tests narrowed.
            simd::limit(simd::Width::Avx512);
            ASSERT_EQ(segments(), expected)
                << "trial " << trial << " width " << int(width) << " block " << w << "x" << h
                << " from " << x << "," << y << " to " << xdest << "," << ydest;
            EXPECT_EQ(gfx::width, static_cast<uint16_t>(w));
            EXPECT_EQ(gfx::height, static_cast<uint16_t>(h));
        }
    }
}

}  // namespace

// The DAC conversion's widest path on an emulated processor whose widest loop
// width the runner names (WAVE_EXPECTED_WIDEST, see tests/emulated): the
// byte permutes need AVX-512 (BW, VBMI), an AVX2 processor without them takes
// the pair table with AVX2 stores, and one without AVX2 the plain pair table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/sdl2/frame_conversion.h"

namespace pc {
namespace {

TEST(FrameConversionDispatch, TheWidestPathIsOneTheEmulatedProcessorRuns) {
    const char* expected = std::getenv("WAVE_EXPECTED_WIDEST");
    if (expected == nullptr) GTEST_SKIP() << "checked on emulated processors (tests/emulated)";
    const std::string widest = expected;
    if (widest == "avx2") {
        EXPECT_EQ(widest_conversion_path(), ConversionPath::PairsAvx2);
    }
    if (widest == "portable") {
        EXPECT_EQ(widest_conversion_path(), ConversionPath::Pairs);
    }
}

}  // namespace
}  // namespace pc

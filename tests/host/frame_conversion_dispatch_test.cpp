// The DAC conversion's widest path on an emulated processor whose widest loop
// width the runner names (WAVE_EXPECTED_WIDEST, see tests/emulated): the
// byte permutes need AVX-512 (BW, VBMI), and a processor without AVX2 takes
// the pair table.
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
    if (widest != "avx512") {
        EXPECT_NE(widest_conversion_path(), ConversionPath::Permute);
    }
    if (widest == "portable") {
        EXPECT_EQ(widest_conversion_path(), ConversionPath::Pairs);
    }
}

}  // namespace
}  // namespace pc

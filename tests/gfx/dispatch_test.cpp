// What the variants chosen at run time take on this processor. The loader's
// pick for the cloned functions and the widths simd::widest() finds rest on the
// same test for AVX2, so they agree; under an emulated processor the runner
// says what the model offers (WAVE_EXPECTED_WIDEST, see tests/emulated), and a model that offers
// more or less than that fails here instead of quietly testing other variants than the ones it is
// run for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gfx/simd/dispatch.h"

namespace {

using namespace gfx;

TEST(Dispatch, TheClonesAndWidthsAreTheOnesThisProcessorRuns) {
    const simd::Width widest = simd::widest();
    const std::string clone = simd::vector_clone();
    RecordProperty("widest", simd::name(widest));
    RecordProperty("clone", clone);
#if WAVE_HAVE_CLONES
    EXPECT_EQ(clone, widest >= simd::Width::Avx2 ? "avx2" : "default");
#else
    EXPECT_EQ(clone, "default");
#endif
    if (const char* expected = std::getenv("WAVE_EXPECTED_WIDEST")) {
        EXPECT_STREQ(simd::name(widest), expected);
        // Unlimited, the dispatching routines take the widest.
        EXPECT_EQ(simd::chosen(), widest);
    }
}

}  // namespace

// Whether the window tries GL: never under an address space GL's drivers
// cannot live in, where they crash instead of failing.
#include "host/sdl2/gl_choice.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(GlChoice, UnderALimitedAddressSpaceGlIsNotTouched) {
    constexpr uint64_t kMb = uint64_t{1} << 20;
    struct Case {
        Renderer asked;
        std::optional<uint64_t> address_space;
        bool try_gl, refused;
        const char* why;  // part of the reason; empty: none
    };
    const Case cases[] = {
        {Renderer::Auto, std::nullopt, true, false, ""},
        {Renderer::Auto, kGlAddressSpace, true, false, ""},
        {Renderer::Auto, 64 * 1024 * kMb, true, false, ""},
        {Renderer::Auto, 450 * kMb, false, false, "limited to 450 MB by ulimit -v"},
        {Renderer::Auto, kGlAddressSpace - 1, false, false, "less than the 4096 MB"},
        {Renderer::Gl, std::nullopt, true, false, ""},
        {Renderer::Gl, 2048 * kMb, false, true, "--renderer software draws without GL"},
        {Renderer::Software, std::nullopt, false, false, "as asked"},
        {Renderer::Software, 300 * kMb, false, false, "as asked"},
    };
    for (const Case& c : cases) {
        const GlChoice chosen = choose_gl(c.asked, c.address_space);
        const uint64_t mb = c.address_space ? *c.address_space / kMb : 0;
        EXPECT_EQ(chosen.try_gl, c.try_gl) << mb << " MB";
        EXPECT_EQ(chosen.refused, c.refused) << mb << " MB";
        if (*c.why == '\0') {
            EXPECT_TRUE(chosen.why.empty()) << chosen.why;
        } else {
            EXPECT_NE(chosen.why.find(c.why), std::string::npos) << chosen.why;
        }
    }
}

// Where GL could only render in software, the window's own scaler is taken
// without loading a driver; asked for by name, GL is still tried.
TEST(GlChoice, NoDriverIsLoadedWhereOnlySoftwareGlCouldRun) {
    struct Case {
        Renderer asked;
        GpuFacts gpu;
        bool try_gl, quiet;
        const char* why;
    };
    const Case cases[] = {
        {Renderer::Auto, {false, true}, true, false, ""},
        {Renderer::Auto, {true, true}, false, true, "LIBGL_ALWAYS_SOFTWARE"},
        {Renderer::Auto, {false, false}, false, true, "no GPU"},
        {Renderer::Gl, {true, false}, true, false, ""},
        {Renderer::Software, {false, true}, false, false, "as asked"},
    };
    for (const Case& c : cases) {
        const GlChoice chosen = choose_gl(c.asked, std::nullopt, c.gpu);
        EXPECT_EQ(chosen.try_gl, c.try_gl) << c.why;
        EXPECT_EQ(chosen.quiet, c.quiet) << c.why;
        EXPECT_NE(chosen.why.find(c.why), std::string::npos) << chosen.why;
    }
    // Under a small address space that is what is said, GPU or not.
    const GlChoice limited = choose_gl(Renderer::Auto, uint64_t{300} << 20, {false, false});
    EXPECT_FALSE(limited.quiet);
    EXPECT_NE(limited.why.find("ulimit -v"), std::string::npos) << limited.why;
}

}  // namespace
}  // namespace host

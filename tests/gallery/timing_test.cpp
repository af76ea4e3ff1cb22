// The fades, transitions and brush take, on the machine's virtual clock, the
// time the engine gives them: their steps times their pauses, one outline a
// retrace, or no time at all for the effects that never wait.
#include <gtest/gtest.h>

#include <algorithm>

#include "gallery/scenes/fades.h"
#include "gallery/scenes/scenes.h"
#include "gallery/scenes/transitions.h"
#include "pc/input_status.h"
#include "tests/gallery/recorded.h"

namespace {

using gallery_testing::record_scene;
using gallery_testing::Reference;
using gallery_testing::same_below_caption;
using gallery_testing::Shot;
using Screen = std::array<uint8_t, 64000>;

constexpr uint64_t kMs = 1'000'000;
constexpr uint64_t kFrame = pc::RetraceTiming::kFrameNs;

bool all_black(const Shot& s) {
    return std::all_of(s.dac.begin(), s.dac.end(),
                       [](pc::DacColor c) { return c.r == 0 && c.g == 0 && c.b == 0; });
}
bool same_dac(const Shot& a, const Shot& b) {
    for (int i = 0; i < 256; ++i) {
        if (a.dac[i].r != b.dac[i].r || a.dac[i].g != b.dac[i].g || a.dac[i].b != b.dac[i].b)
            return false;
    }
    return true;
}
int brightest(const Shot& s) {
    int m = 0;
    for (const pc::DacColor c : s.dac) m = std::max({m, int(c.r), int(c.g), int(c.b)});
    return m;
}
template <typename P>
size_t find_from(const std::vector<Shot>& shots, size_t from, P pred) {
    for (size_t i = from; i < shots.size(); ++i) {
        if (pred(shots[i])) return i;
    }
    ADD_FAILURE() << "no such frame after " << from;
    return shots.size() - 1;
}

// Between the last present on one side of an effect and the first on the other,
// the effect ran: a span no shorter than `lo` and shorter than `lo` + two frames.
void expect_span(uint64_t span, uint64_t lo, const char* what) {
    EXPECT_GE(span, lo) << what;
    EXPECT_LT(span, lo + 2 * kFrame) << what;
}

TEST(Timing, FadesTakeTheirStepsTimesTheirPauses) {
    const auto shots = record_scene(0, 700);
    ASSERT_EQ(shots.size(), 700u);
    // fadein: 256 steps of kFadeInStep ms. A register moves once every four
    // steps, from the 4th step to the one where the brightest channel arrives.
    const size_t lit = find_from(shots, 0, [](const Shot& s) { return !all_black(s); });
    ASSERT_GT(lit, 0u);
    const Shot& full = shots[lit + 100];  // the hold that follows
    const int top = brightest(full);
    const size_t done = find_from(shots, lit, [&](const Shot& s) { return same_dac(s, full); });
    expect_span(shots[done].ns - shots[lit - 1].ns,
                uint64_t(4 * top - 4) * gallery::kFadeInStep * kMs, "fadein");

    // white: register 0 climbs 0..63 and back in 128 steps; it is lit from the
    // 2nd step to the 127th.
    const size_t flash = find_from(shots, done, [](const Shot& s) { return s.dac[0].r != 0; });
    const size_t dark = find_from(shots, flash, [](const Shot& s) { return s.dac[0].r == 0; });
    const uint64_t lit_ns = 125 * gallery::kWhiteStep * kMs;  // 2nd to 127th step
    EXPECT_GE(shots[dark - 1].ns - shots[flash].ns, lit_ns - 2 * kFrame);
    EXPECT_LE(shots[dark - 1].ns - shots[flash].ns, lit_ns + 1 * kFrame) << "white";
    EXPECT_EQ(shots[dark].dac[0].g, 0);

    // fade_out: 64 steps of kFadeOutStep ms; the brightest channel is black after `top` steps.
    const size_t fading = find_from(shots, dark, [&](const Shot& s) { return !same_dac(s, full); });
    const size_t black = find_from(shots, fading, all_black);
    expect_span(shots[black].ns - shots[fading - 1].ns,
                uint64_t(top - 1) * gallery::kFadeOutStep * kMs, "fade_out");

    // fade_in back to the picture's palette, as fadein did.
    const size_t again = find_from(shots, black, [](const Shot& s) { return !all_black(s); });
    const size_t back = find_from(shots, again, [&](const Shot& s) { return same_dac(s, full); });
    expect_span(shots[back].ns - shots[again - 1].ns,
                uint64_t(4 * top - 4) * gallery::kFadeInStep * kMs, "fade_in");
    // Picture and frame all along: the fades change only the registers.
    EXPECT_TRUE(same_below_caption(shots[back].pixels, full.pixels));
}

// What the two pictures look like in the video frame.
struct Pictures {
    Screen a, b;
};
Pictures pictures() {
    Reference ref;
    gfx::pcx(gallery::kPictureA);
    Pictures p;
    p.a = Reference::screen(gfx::virtualscreen);
    gfx::pcx(gallery::kPictureB);
    p.b = Reference::screen(gfx::virtualscreen);
    return p;
}
Screen filled(uint8_t c) {
    Screen s;
    s.fill(c);
    return s;
}

TEST(Timing, TransitionsTakeOneRetraceAnOutlineAndTheOthersNoTime) {
    const auto shots = record_scene(4, 800);
    const Pictures p = pictures();
    const auto shows = [](const Screen& want) {
        return [&want](const Shot& s) { return same_below_caption(s.pixels, want); };
    };

    // effect1: 100 outlines, one a retrace (its pause is shorter than a frame).
    const size_t a = find_from(shots, 0, shows(p.a));
    const size_t closing =
        find_from(shots, a, [&](const Shot& s) { return !same_below_caption(s.pixels, p.a); });
    const Screen black = filled(0);
    const size_t closed = find_from(shots, closing, shows(black));
    EXPECT_EQ(shots[closed].ns - shots[closing].ns, 99 * kFrame) << "effect1";

    // effect2 and pixelizza never wait: one present shows the picture, the next the result.
    const size_t b = find_from(shots, closed, shows(p.b));
    const Screen gold = filled(gallery::kGold);
    const size_t poured = find_from(shots, b, shows(gold));
    EXPECT_EQ(shots[poured].ns - shots[poured - 1].ns, kFrame);
    EXPECT_TRUE(same_below_caption(shots[poured - 1].pixels, p.b)) << "effect2";
    const size_t a2 = find_from(shots, poured, shows(p.a));
    const size_t dissolved = find_from(shots, a2, shows(black));
    EXPECT_TRUE(same_below_caption(shots[dissolved - 1].pixels, p.a)) << "pixelizza";

    // The outlines drawn with rettangolo open the first picture, one a retrace.
    const size_t b2 = find_from(shots, dissolved, shows(p.b));
    const size_t opening =
        find_from(shots, b2, [&](const Shot& s) { return !same_below_caption(s.pixels, p.b); });
    const size_t last_outline = find_from(shots, opening, [](const Shot& s) {
        return s.pixels[199 * 320 + 160] == gallery::kGold;  // the outermost outline's bottom edge
    });
    EXPECT_EQ(shots[last_outline].ns - shots[opening].ns, 99 * kFrame) << "rettangolo";
}

TEST(Timing, BrushTakesNoTime) {
    const auto shots = record_scene(6, 300);
    const Pictures p = pictures();
    const size_t a =
        find_from(shots, 0, [&](const Shot& s) { return same_below_caption(s.pixels, p.a); });
    const size_t b =
        find_from(shots, a, [&](const Shot& s) { return same_below_caption(s.pixels, p.b); });
    EXPECT_TRUE(same_below_caption(shots[b - 1].pixels, p.a))
        << "no frame between the two pictures";
    EXPECT_EQ(shots[b].ns - shots[b - 1].ns, kFrame);
}

}  // namespace

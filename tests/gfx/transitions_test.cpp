/*
 * Runs four screen effects on a simulated machine and checks the pixels they leave, the retrace
 * waits and pauses they make and the random numbers they draw. The fixtures are aliases of one
 * class, so the tests share its two screens, trace and generator state. The expected result comes
 * from a small model beside the test, such as a list of lines, a ring distance or a replay of the
 * generator from the same seed. The replays draw from the machine's own generator and rely on the
 * virtual clock still showing the same second when the effect seeds itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gfx/effects/transitions.h"
#include "gfx/util/random.h"
#include "gfx/video/video.h"
#include "tests/support/two_screens.h"

namespace {

using namespace gfx;

using testing_support::kSlack;
using testing_support::old_byte;
using testing_support::picture_byte;
constexpr int8_t kColore = -7;  // palette index 249

// virtualscreen holds a picture and the frame something else; both segments'
// bytes past 63999 hold a sentinel.
class Transition : public testing_support::TwoScreens {
protected:
    // The trace as W for each completed retrace wait (a 3DAh read with bit 3
    // clear after one with it set) and D for each pause.
    std::string waits_and_pauses() {
        // Reads that find bit 3 set add nothing; only the first clear read after them adds W. A
        // poll outside a retrace therefore leaves no mark, and the loop that waits for the retrace
        // to end counts once however often it reads.
        std::string s;
        bool in_retrace = false;
        for (const pc::TraceEvent& e : machine->trace().events()) {
            if (e.kind == pc::TraceEvent::Kind::Delay) s += 'D';
            if (e.kind != pc::TraceEvent::Kind::In || e.port != 0x3DA) continue;
            const bool bit = (e.value & 0x08) != 0;
            if (in_retrace && !bit) s += 'W';
            in_retrace = bit;
        }
        return s;
    }
    // A reference, so a test can also plant a state that the effect's own seeding must replace.
    uint32_t& rand_state() { return machine->rand_state(); }
    uint16_t seed_now() { return static_cast<uint16_t>(dos::time()); }
};

using Rettangolo = Transition;

// Both ends are inclusive, and columns may lie outside 0..319 because the test turns them into
// wrapped offsets.
struct Box {
    int x0, x1, y0, y1;
};
// The four sides share their corner pixels; the set of offsets built from them absorbs the
// duplicates.
std::vector<Box> outline(int x0, int y0, int x1, int y1) {
    return {{x0, x1, y0, y0}, {x0, x1, y1, y1}, {x0, x0, y0, y1}, {x1, x1, y0, y1}};
}

TEST_F(Rettangolo, CalledDuringARetraceTheCallerSawBeginItCopiesAsThatRetraceEnds) {
    constexpr uint64_t kFrame = 14'268'123, kRetrace = 63'555;
    auto& clock = host.virtual_clock();
    // Start 5000 ns before the seventh retrace, so that the polling loop, not the test's setup, is
    // what sees bit 3 rise.
    clock.wait_until(7 * kFrame - 5000);
    while ((dos::inp(0x3DA) & 8) == 0) {
    }
    ASSERT_EQ(clock.now_ns(), 7 * kFrame);
    rettangolo(0, 0, 319, 199, kColore);
    // The copy comes 63,555 ns after the retrace began, at its end. Waiting for a fresh retrace
    // instead would return about a whole frame later.
    EXPECT_EQ(clock.now_ns(), 7 * kFrame + kRetrace);
    EXPECT_EQ(frame(0), 249);
}

TEST_F(Rettangolo, CornerOrderDecidesTheSidesAndTheWholeBufferIsShown) {
    const struct {
        const char* name;
        int16_t xstart, ystart, xend, yend;
        std::vector<Box> drawn;  // offsets wrap at 65536; 64000 and up are dropped
    } cases[] = {
        {"upper left, lower right", 10, 20, 100, 50, outline(10, 20, 100, 50)},
        {"lower right, upper left", 100, 50, 10, 20, outline(10, 20, 100, 50)},
        {"only the rows reversed: left and right sides",
         10,
         50,
         100,
         20,
         {{10, 10, 20, 50}, {100, 100, 20, 50}}},
        {"only the columns reversed: top and bottom",
         100,
         20,
         10,
         50,
         {{10, 100, 20, 20}, {10, 100, 50, 50}}},
        {"columns reversed on one row: the whole line", 100, 50, 10, 50, {{10, 100, 50, 50}}},
        {"equal corners: one pixel", 7, 9, 7, 9, {{7, 7, 9, 9}}},
        {"the whole frame's edge", 0, 0, 319, 199, outline(0, 0, 319, 199)},
        {"left of column 0: the previous row's end", -3, 1, 2, 1, {{-3, 2, 1, 1}}},
        {"past the last row's end: dropped", 315, 199, 325, 199, {{315, 319, 199, 199}}},
        {"above row 0: dropped", 0, -1, 3, 0, {{0, 3, 0, 0}}},
    };
    for (const auto& c : cases) {
        fill();
        std::set<uint16_t> drawn;
        for (const Box& b : c.drawn) {
            for (int y = b.y0; y <= b.y1; ++y) {
                for (int x = b.x0; x <= b.x1; ++x) {
                    // The cast gives the 16-bit wrap: column 0 of row -1 is -320, which becomes
                    // 65216 and is dropped below, while column -3 of row 1 is 317, near the end of
                    // row 0.
                    const auto o = static_cast<uint16_t>(320 * y + x);
                    if (o < 64000) drawn.insert(o);
                }
            }
        }
        // Each case needs a fresh trace, since the wait expected below is that of one call.
        machine->trace().start();
        rettangolo(c.xstart, c.ystart, c.xend, c.yend, kColore);
        EXPECT_EQ(waits_and_pauses(), "W") << c.name;
        int wrong = 0, not_shown = 0;
        for (uint32_t o = 0; o < 64000; ++o) {
            const uint8_t expected =
                drawn.count(static_cast<uint16_t>(o)) ? uint8_t{249} : picture_byte(o);
            if (buffer(o) != expected) ++wrong;
            // The frame started with other contents, so equality at every offset shows that the
            // whole buffer was copied, not just the lines.
            if (frame(o) != buffer(o)) ++not_shown;
        }
        EXPECT_EQ(wrong, 0) << c.name;
        EXPECT_EQ(not_shown, 0) << c.name;
        expect_slack_untouched();
    }
}

using Effect1 = Transition;

TEST_F(Effect1, HundredOutlinesEachShownAndFollowedByItsPause) {
    set_vga_mode();  // clears the frame: fill again
    fill();
    // Before pause k the frame must show outlines 0..k over the picture,
    // whichever refresh presents it.
    const auto expected = [](int outlines, uint32_t o) -> uint8_t {
        const int x = static_cast<int>(o % 320), y = static_cast<int>(o / 320);
        if (outlines == 0) return old_byte(o);
        // Distance to the nearest edge, which is the number of the outline covering the pixel.
        // Pixel (5, 100) gives min(5, 100, 314, 99) = 5, so it has the colour once six outlines
        // are drawn. The largest distance is 99, so a hundred outlines fill the screen.
        const int ring = std::min({x, y, 319 - x, 199 - y});
        return ring < outlines ? uint8_t{249} : picture_byte(o);
    };
    // Slot 0 takes the refreshes before the first pause, slots 1 to 100 those after each pause.
    std::vector<int> presents_after_pause(101);
    int wrong_frames = 0;
    host.on_present([&](const host::CapturedFrame& f, uint64_t) {
        const auto& events = machine->trace().events();
        // The trace is read while the effect is still running, so the number of pauses so far
        // tells which outline this refresh should show.
        const int pauses = static_cast<int>(std::count_if(
            events.begin(), events.end(),
            [](const pc::TraceEvent& e) { return e.kind == pc::TraceEvent::Kind::Delay; }));
        ++presents_after_pause[pauses];
        for (uint32_t o = 0; o < 64000; ++o) {
            if (f.pixels[o] != expected(pauses, o)) {
                ++wrong_frames;
                break;
            }
        }
    });
    machine->trace().start();
    const uint64_t start = host.virtual_clock().now_ns();
    effect1(kColore, 20);

    std::string steps;
    for (int i = 0; i < 100; ++i) steps += "WD";
    EXPECT_EQ(waits_and_pauses(), steps);
    for (const pc::TraceEvent& e : machine->trace().events()) {
        if (e.kind == pc::TraceEvent::Kind::Delay) {
            EXPECT_EQ(e.value, 20);
        }
    }
    EXPECT_EQ(wrong_frames, 0);
    // A 20 ms pause spans a refresh, so each one presented the frame.
    for (int k = 1; k <= 100; ++k) EXPECT_GT(presents_after_pause[k], 0) << k;
    EXPECT_GE(host.virtual_clock().now_ns() - start, 100 * 20'000'000ull);

    for (uint32_t o = 0; o < 64000; ++o) {
        ASSERT_EQ(buffer(o), 249) << o;
        ASSERT_EQ(frame(o), 249) << o;
    }
    expect_slack_untouched();
}

// A time of 0 must still make all hundred pause calls, each carrying the value unchanged.
TEST_F(Effect1, PausesTakeTheGivenTime) {
    for (int16_t time : {int16_t{0}, int16_t{1}, int16_t{1000}}) {
        machine->trace().start();
        effect1(3, time);
        const auto& events = machine->trace().events();
        EXPECT_EQ(
            std::count(events.begin(), events.end(),
                       pc::TraceEvent{pc::TraceEvent::Kind::Delay, 0, static_cast<uint16_t>(time)}),
            100)
            << time;
    }
}

using Effect2 = Transition;

// The generator's state after the calls effect2 must make from `seed`: the
// column fill ends on the pick that chooses the last column a 201st time
// (200 rows, then one pick to count it done).
uint32_t column_fill_end_state(uint16_t seed, uint32_t& picks) {
    // This reseeds and advances the machine's generator, so a caller must set any state it wants
    // afterwards.
    dos::srand(seed);
    std::vector<int> chosen(320);
    int done = 0;
    picks = 0;
    while (done < 320) {
        ++picks;
        // Testing for exactly 201 counts a column once; later picks of a finished column use up a
        // number and change nothing else.
        if (++chosen[random(320)] == 201) ++done;
    }
    return pc::Machine::current().rand_state();
}

TEST_F(Effect2, FillsEveryPixelAndEndsWhenEveryColumnIsDone) {
    const struct {
        uint64_t later_ns;
        uint32_t state_before;
    } cases[] = {{0, 1}, {0, 0xDEADBEEF}, {1'000'000'000, 1}, {3'600'000'000'000, 77}};
    for (const auto& c : cases) {
        fill();
        host.virtual_clock().advance(c.later_ns);
        uint32_t picks = 0;
        const uint32_t end_state = column_fill_end_state(seed_now(), picks);
        // 320 columns of 201 picks make 64320, the least possible; more shows that finished
        // columns were picked again.
        EXPECT_GT(picks, 64320u);
        // Set after the model has run, so that an equal end state proves the effect seeds from the
        // time, whatever the state was before.
        rand_state() = c.state_before;
        effect2(kColore);
        EXPECT_EQ(rand_state(), end_state) << c.later_ns << " " << c.state_before;
        for (uint32_t o = 0; o < 64000; ++o) ASSERT_EQ(frame(o), 249) << o;
        // Row 200 would be offsets 64000..64319: never reached.
        expect_slack_untouched();
        // The effect paints the frame directly and leaves the buffer's picture alone.
        for (uint32_t o = 0; o < 64000; ++o) ASSERT_EQ(buffer(o), picture_byte(o)) << o;
    }
}

using Pixelizza = Transition;

TEST_F(Pixelizza, BlackFrameOnlySeeds) {
    for (uint32_t o = 0; o < 64000; ++o) physicalscreen[static_cast<uint16_t>(o)] = 0;
    rand_state() = 0xDEADBEEF;
    pixelizza(5);
    EXPECT_EQ(rand_state(), seed_now());  // seeded, and not one number drawn
    for (uint32_t o = 0; o < 64000; ++o) ASSERT_EQ(frame(o), 0) << o;
    expect_slack_untouched();
}

TEST_F(Pixelizza, ColourZeroBlackensTheWholeFrame) {
    int zeros = 0;
    for (uint32_t o = 0; o < 64000; ++o) zeros += frame(o) == 0;
    // Some pixels must be black from the start, so that the run covers a frame where not every
    // pixel counts towards the end.
    ASSERT_GT(zeros, 0);
    pixelizza(0);
    for (uint32_t o = 0; o < 64000; ++o) ASSERT_EQ(frame(o), 0) << o;
    expect_slack_untouched();
}

// One try: a column, then a row.
std::pair<int, int> next_try() {
    const int x = random(320);
    return {x, random(200)};
}

TEST_F(Pixelizza, ChoosesTheColumnBeforeTheRow) {
    dos::srand(seed_now());
    const int first = dos::rand(), second = dos::rand();
    const uint32_t after_one_try = rand_state();
    // The same scaling as random(): draws of 16384 and 8192 give column 160 and row 50, while the
    // swapped order gives column 80 and row 100.
    const int x = first * 320 / 32768, y = second * 200 / 32768;
    const int swapped_x = second * 320 / 32768, swapped_y = first * 200 / 32768;
    // If both orders chose the same pixel, the test could not tell them apart.
    ASSERT_NE(std::pair(x, y), std::pair(swapped_x, swapped_y));

    for (uint32_t o = 0; o < 64000; ++o) physicalscreen[static_cast<uint16_t>(o)] = 0;
    // With a single non-zero pixel at the expected place, the dissolve ends after one try, so the
    // state must have advanced by exactly two draws.
    physicalscreen[static_cast<uint16_t>(y * 320 + x)] = 1;
    pixelizza(kColore);
    EXPECT_EQ(frame(y * 320 + x), 249);
    EXPECT_EQ(rand_state(), after_one_try);
}

TEST_F(Pixelizza, APixelHitTwiceCountsTwice) {
    // Two non-zero pixels: the first try's, hit again at try k, and one that no
    // try up to k reaches. The dissolve must end at try k with the second
    // pixel never painted.
    dos::srand(seed_now());
    const std::pair<int, int> p = next_try();
    std::set<std::pair<int, int>> seen{p};
    uint32_t k = 1, state_at_k = 0;
    for (;;) {
        ++k;
        ASSERT_LT(k, 10'000'000u) << "the first try's pixel never comes back";
        const std::pair<int, int> t = next_try();
        if (t == p) break;
        seen.insert(t);
    }
    // Saved before the search for the second pixel draws further numbers.
    state_at_k = rand_state();
    std::pair<int, int> q;
    // The second pixel must be outside every try up to k, or the dissolve would hit it and end
    // sooner.
    do q = next_try();
    while (seen.count(q));

    for (uint32_t o = 0; o < 64000; ++o) physicalscreen[static_cast<uint16_t>(o)] = 0;
    physicalscreen[static_cast<uint16_t>(p.second * 320 + p.first)] = 1;
    physicalscreen[static_cast<uint16_t>(q.second * 320 + q.first)] = 2;
    pixelizza(kColore);
    // Two non-zero pixels call for two hits: try 1 and try k both land on the first pixel, which
    // is still non-zero after painting.
    EXPECT_EQ(rand_state(), state_at_k);
    EXPECT_EQ(frame(p.second * 320 + p.first), 249);
    EXPECT_EQ(frame(q.second * 320 + q.first), 2);
    int painted = 0;
    for (uint32_t o = 0; o < 64000; ++o) painted += frame(o) != 0;
    // Tries that landed on black pixels neither painted them nor counted as hits.
    EXPECT_EQ(painted, 2);
    expect_slack_untouched();
}

}  // namespace

// Each scene's first frames against the engine routines it names, called here
// directly with the same inputs: the program is wired to what it claims to show.
#include <gtest/gtest.h>

#include "gallery/font.h"
#include "gallery/scenes/fire.h"
#include "gallery/scenes/mouse.h"
#include "gallery/scenes/particles.h"
#include "gallery/scenes/rotation.h"
#include "gallery/scenes/scenes.h"
#include "gallery/scenes/sprites.h"
#include "tests/gallery/recorded.h"

namespace {

using namespace gfx;
using gallery_testing::first_showing;
using gallery_testing::record_scene;
using gallery_testing::Reference;
using gallery_testing::same_below_caption;
using gallery_testing::Shot;
using Screen = std::array<uint8_t, 64000>;

// Recordings take six shots more than this. first_showing looks at shots 0 to 5, so the latest
// match needs shots 5 to 16, and 18 are there.
constexpr int kFrames = 12;

// Pixels are palette indexes, so equal pixels say nothing about colours; the registers need this
// comparison of their own.
bool same_dac(const std::array<pc::DacColor, 256>& a, const std::array<pc::DacColor, 256>& b) {
    for (int i = 0; i < 256; ++i) {
        if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b) return false;
    }
    return true;
}

// The shots, from the first that shows expected[0], show expected[1], [2] ... in turn.
void expect_sequence(const std::vector<Shot>& shots, const std::vector<Screen>& expected) {
    // The recording may start with a few presents made before the effect, so the sequence is
    // aligned on its first match. After that each present must show the next expected screen: if
    // shot 2 matches expected[0], shot 13 must match expected[11], and a repeated or dropped frame
    // fails.
    const size_t first = first_showing(shots, expected[0]);
    ASSERT_LT(first, shots.size()) << "no early frame shows the first expected one";
    for (size_t j = 0; j < expected.size(); ++j) {
        ASSERT_LT(first + j, shots.size());
        EXPECT_TRUE(same_below_caption(shots[first + j].pixels, expected[j])) << "frame " << j;
    }
}

// The recording is finished before Reference is built, here and in the tests below, because both
// work through the same engine globals, such as virtualscreen. The same seed and a zeroed field
// then make the random flames repeat exactly.
TEST(SceneFrames, FireIsUpdateLastLinesThenMoveFirebasso) {
    const auto shots = record_scene(2, kFrames + 6);
    Reference ref;
    dos::srand(gallery::kSeed);
    generate_fire_palette(firepal);
    set_palette(firepal);
    dos::far_fill(virtualscreen, 0, gallery::kFireFieldBytes);
    std::vector<Screen> expected;
    for (int j = 0; j < kFrames; ++j) {
        // The order matters: the bottom lines are renewed first, then the field moves, and the
        // screen is taken after both.
        update_last_lines();
        move_firebasso();
        expected.push_back(Reference::screen(virtualscreen));
    }
    expect_sequence(shots, expected);
    EXPECT_TRUE(same_dac(shots.back().dac, ref.dac()));
}

TEST(SceneFrames, RotationIsRotateFullScreenImageAtTheFramesAngleAndScale) {
    const auto shots = record_scene(5, kFrames + 6);
    Reference ref;
    pcx(gallery::kPictureA);
    // pcx leaves the picture in virtualscreen, which the loop overwrites, so tempscreen keeps the
    // source for each rotation.
    copyscr(tempscreen, virtualscreen);
    InitTables();
    std::vector<Screen> expected;
    for (uint32_t j = 0; j < kFrames; ++j) {
        clrscreen(virtualscreen);
        // Angle and scale depend on the frame number alone, so rounding does not build up from one
        // frame to the next.
        RotateFullScreenImage(tempscreen, virtualscreen, gallery::auto_angle(j),
                              gallery::auto_scale(j));
        expected.push_back(Reference::screen(virtualscreen));
    }
    expect_sequence(shots, expected);
    EXPECT_TRUE(same_dac(shots.back().dac, ref.dac()));
}

TEST(SceneFrames, StarsAreStelleOnBlack) {
    const auto shots = record_scene(3, kFrames + 6);
    Reference ref;
    pcx(gallery::kPictureA);
    clrscreen(physicalscreen);
    dos::srand(gallery::kSeed);
    star_first = 1;
    // This call's screen is not kept: expected[0] is the screen after the second call. Nothing
    // clears the screen between calls, so each one works on what the last left behind.
    stelle();
    std::vector<Screen> expected;
    for (int j = 0; j < kFrames; ++j) {
        stelle();
        expected.push_back(Reference::screen(physicalscreen));
    }
    expect_sequence(shots, expected);
}

TEST(SceneFrames, SnowOverThePictureIsNeveOnAFreshCopy) {
    // The fourth phase: snow over the picture.
    const uint64_t skip = 3 * gallery::kPhaseFrames;
    const auto all = record_scene(3, skip + kFrames + 6);
    // Starts two shots before the phase, so the six that first_showing tries are skip - 2 to skip
    // + 3. That leaves 20 shots, enough for twelve frames from any of those starts.
    const std::vector<Shot> shots(all.begin() + static_cast<long>(skip) - 2, all.end());
    Reference ref;
    pcx(gallery::kPictureA);
    copyscr(tempscreen, virtualscreen);
    // The phase counted from 0 is added to the seed: 3 here, and nothing in the star test, which
    // checks the first phase.
    dos::srand(static_cast<uint16_t>(gallery::kSeed + 3));
    star_first = 1;
    // The loop's first copyscr wipes out what this call draws; what lasts is the state it leaves
    // for the calls that follow.
    neve();
    std::vector<Screen> expected;
    for (int j = 0; j < kFrames; ++j) {
        copyscr(virtualscreen, tempscreen);
        neve();
        expected.push_back(Reference::screen(virtualscreen));
    }
    expect_sequence(shots, expected);
}

TEST(SceneFrames, SpritesAreCopiesFromTheSheetOverTheFramedPicture) {
    const auto shots = record_scene(1, kFrames + 6);
    Reference ref;
    pcx(gallery::kPictureC);
    pcxtrasp(gallery::kFrameOverlay, 0);
    copyscr(tempscreen, virtualscreen);
    clrscreen(ref.sheet);
    // A sprite that fails to load ends the test here, before any frame is compared.
    ASSERT_EQ(spritebuffer(gallery::kFish, 0, 0, 0, ref.sheet), 1);
    ASSERT_EQ(spritebuffer(gallery::kBrick, gallery::kBrickX, 0, 0, ref.sheet), 1);
    std::vector<Screen> expected;
    for (uint32_t j = 0; j < kFrames; ++j) {
        copyscr(virtualscreen, tempscreen);
        // The row of bricks slides left a pixel a frame and starts off-screen to keep the left
        // edge covered. At j = 5 the bricks stand at -5, 11, 27 and so on up to 315.
        for (int16_t x = static_cast<int16_t>(-static_cast<int16_t>(j % 16)); x < 320;
             x = static_cast<int16_t>(x + 16)) {
            copyimm(virtualscreen, ref.sheet, 16, 16, gallery::kBrickX, 0, x, gallery::kBrickRow);
        }
        // Drawn after the bricks, so the fish pass in front. bounce works out place and direction
        // from the frame number, and a fish on its way back is drawn flipped.
        for (const gallery::Swimmer& f : gallery::kSwimmers) {
            const auto bx = gallery::bounce(f.x0, f.vx, j, gallery::kSwimLeft, gallery::kSwimRight);
            const auto by = gallery::bounce(f.y0, f.vy, j, gallery::kSwimTop, gallery::kSwimBottom);
            (bx.forward ? copyimmtrasp : copyimmtraspflip)(
                virtualscreen, ref.sheet, gallery::kFishW, gallery::kFishH, 0, 0, bx.at, by.at,
                static_cast<int8_t>(gallery::kSpriteKey));
        }
        expected.push_back(Reference::screen(virtualscreen));
    }
    expect_sequence(shots, expected);
}

TEST(SceneFrames, MouseArrowSitsWhereFunctionThreePutsIt) {
    // Inside the box, and far outside it: the driver holds the pointer to the box.
    const struct {
        int x, y;
        int16_t want_x, want_y;
    } cases[] = {{100, 80, 100, 80}, {5, 195, gallery::kBoxLeft, gallery::kBoxBottom}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "pointer at " << c.x << ", " << c.y);
        const auto shots = record_scene(
            7, kFrames,
            [&](host::HeadlessHost& h, uint64_t n) {
                // The move comes at the third present and the last of the twelve is compared, so
                // the scene has nine presents to catch up.
                if (n == 2) h.move_pointer(c.x, c.y, 0);
            },
            true);
        Reference ref;
        pcx(gallery::kPictureB);
        clrscreen(ref.sheet);
        spritebuffer(gallery::kArrow, 0, 0, 0, ref.sheet);
        // The outline lies one pixel outside the arrow's reach. The arrow is 11 x 17, so at
        // kBoxRight it covers columns up to kBoxRight + 10, and the line goes at + 11; likewise +
        // 17 at the bottom.
        rettangolo(gallery::kBoxLeft - 1, gallery::kBoxTop - 1, gallery::kBoxRight + 11,
                   gallery::kBoxBottom + 17, -1);
        copyimmtrasp(virtualscreen, ref.sheet, 11, 17, 0, 0, c.want_x, c.want_y,
                     static_cast<int8_t>(gallery::kSpriteKey));
        char line[64];
        // The text shows the held position, so for the pointer at (5, 195) it must give the box's
        // left and bottom limits.
        std::snprintf(line, sizeof line, "Mouse found   x %d y %d   speed 8   pointer off",
                      c.want_x, c.want_y);
        gallery::draw_text(virtualscreen, 8, 188, line, 255);
        EXPECT_TRUE(same_below_caption(shots.back().pixels, Reference::screen(virtualscreen)));
    }
}

// A full count of 300 shots shows that the scene kept presenting. The last one must have the box
// and the message but no arrow.
TEST(SceneFrames, WithoutAMouseTheSceneSaysSoAndGoesOn) {
    const auto shots = record_scene(7, 300);
    ASSERT_EQ(shots.size(), 300u);
    Reference ref;
    pcx(gallery::kPictureB);
    rettangolo(gallery::kBoxLeft - 1, gallery::kBoxTop - 1, gallery::kBoxRight + 11,
               gallery::kBoxBottom + 17, -1);
    gallery::draw_text(virtualscreen, 8, 188, "No mouse: the scene goes on without one", 255);
    EXPECT_TRUE(same_below_caption(shots.back().pixels, Reference::screen(virtualscreen)));
}

}  // namespace

// The gallery as a user drives it: keys between scenes, the scenes' own keys,
// the window title, and every scene running for a while without a byte
// written outside its buffers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gallery/scenes/fire.h"
#include "gallery/stage.h"
#include "gfx/gfx.h"
#include "tests/gallery/gallery_run.h"
#include "tests/support/guest_slack.h"
#include "tests/support/pcx_files.h"

namespace {

using gallery_testing::GalleryRun;

// A key of 256 or more is a scan code plus 256, so 256 + 0x4D reaches the host as a press and
// release of 0x4D. Smaller values are typed as characters, except Esc, which has its own call on
// the host.
void press(host::HeadlessHost& host, int16_t key) {
    if (key >= 256) {
        host.key_down(static_cast<uint8_t>(key - 256), 0);
        host.key_up(static_cast<uint8_t>(key - 256));
    } else if (key == gallery::kKeyEsc) {
        host.press_esc();
    } else {
        host.type(static_cast<uint8_t>(key));
    }
}

// Walks the table from inside the present callback: once the awaited scene has shown, its number
// and title are noted and the next step's key is pressed. Comparing `reached` with the table at
// the end also catches a walk that stopped early, because the list is then too short.
TEST(Gallery, KeysMoveBetweenScenesAndEscLeavesInTextMode) {
    struct Step {
        int16_t key;  // pressed once the previous step's scene shows
        int scene;    // where it leads
    };
    // The first entry's key is never pressed: the callback advances `step` before it presses, and
    // the run is expected to open in scene 0 unaided.
    const std::vector<Step> steps = {
        {0, 0},
        {gallery::kKeyRight, 1},
        {gallery::kKeySpace, 2},
        {gallery::kKeyLeft, 1},
        {'8', 7},
        {gallery::kKeyRight, 0},
        {gallery::kKeyLeft, 7},  // both ends wrap
        {'6', 5},
        {gallery::kKeyRight, 5},  // in the rotation scene the arrows steer
        {gallery::kKeySpace, 6},
        {gallery::kKeyLeft, 5},
        {'4', 3},
        {'1', 0},
    };
    size_t step = 0;
    uint64_t since = 0;
    std::vector<int> reached;
    std::vector<std::string> titles;
    GalleryRun* running = nullptr;
    GalleryRun run(GALLERY_DIR, [&](const host::CapturedFrame&, int scene, uint64_t) {
        // `since` counts presents since the last accepted step, across scene changes. Giving up
        // here presses Esc and leaves `reached` incomplete.
        if (++since > 3000) return false;  // a step that never comes
        // Eight presents must go by even when the scene already matches. Otherwise the step that
        // presses Right in the rotation scene and expects to stay there could pass before the key
        // had any effect.
        if (scene != steps[step].scene || since < 8) return true;
        reached.push_back(scene);
        titles.push_back(running->host().title());
        since = 0;
        // GalleryRun stops calling back after a false, so steps[step] is not read past the end.
        if (++step == steps.size()) return false;
        press(running->host(), steps[step].key);
        return true;
    });
    // The callback needs the run it is itself passed to, so the pointer is filled in after
    // construction and before run() presents frames.
    running = &run;
    EXPECT_EQ(run.run(), 0);
    std::vector<int> want;
    for (const Step& s : steps) want.push_back(s.scene);
    EXPECT_EQ(reached, want);
    EXPECT_EQ(run.host().mode(), pc::VideoMode::Text);
    ASSERT_GE(titles.size(), 3u);
    EXPECT_EQ(titles[0].rfind("Gallery - 1/8 Fading in and out - ", 0), 0u) << titles[0];
    EXPECT_EQ(titles[2].rfind("Gallery - 3/8 Fire - h: high or low flames", 0), 0u) << titles[2];
}

// The bytes past the 64000 of each buffer, but for the fire's seed rows.
struct Slack {
    gfx::far_ptr<uint8_t> block;
    uint32_t from;
};
constexpr uint8_t kCanary = 0xA5;

// Reads the buffer pointers anew at each call, so call it only once the gallery has allocated
// them. Each slack reaches the end of a 64 KB block: 65536 - 64000 = 1536 bytes, or 65536 - 64640
// = 896 for virtualscreen, which has two more rows of 320 in use.
std::vector<Slack> slack() {
    return {{gfx::physicalscreen, 64000},
            {gfx::virtualscreen, 64000 + 640},
            {gfx::tempscreen, 64000},
            {gallery::sheet, 64000}};
}

// A nonzero key makes the pointer fields irrelevant; {10, 0, 200, 150} moves the pointer to (200,
// 150) with no button held.
struct Poke {
    uint64_t at;  // present number within the scene
    int16_t key;  // 0: a pointer move instead
    int x = 0, y = 0;
    uint8_t buttons = 0;
};

TEST(Gallery, EveryScenesRunsForHundredsOfFramesInsideItsBuffers) {
    using gallery::kKeyDown, gallery::kKeyLeft, gallery::kKeyRight, gallery::kKeyUp;
    const struct {
        int scene;
        bool mouse;
        std::vector<Poke> pokes;
        const char* title_at_end;
    } cases[] = {
        {0, false, {}, "Gallery - 1/8 Fading in and out"},
        {1, false, {}, "Gallery - 2/8 Fish in the sea"},
        {2,
         false,
         {{50, 'h'}, {60, kKeyUp}, {61, kKeyUp}, {62, kKeyUp}, {150, 'H'}, {160, kKeyDown}},
         "Gallery - 3/8 Fire - low flames, height 3"},
        {3, false, {}, "Gallery - 4/8 Stars, snow and rain"},
        {4, false, {}, "Gallery - 5/8 Transitions"},
        {5,
         false,
         {{50, kKeyLeft}, {60, kKeyUp}, {70, kKeyRight}, {80, kKeyDown}, {150, 'a'}},
         "Gallery - 6/8 Turning and zooming"},
        {6, false, {}, "Gallery - 7/8 Circular brush"},
        {7,
         true,
         {{10, 0, 200, 150},
          {20, 'm'},
          {30, '+'},
          {40, '-'},
          {50, 0, 200, 150, 1},
          {60, 0, 0, 0, 0},
          {70, 'm'}},
         "Gallery - 8/8 The mouse"},
        {7, false, {{20, 'm'}, {30, '+'}}, "Gallery - 8/8 The mouse"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "scene " << c.scene + 1 << (c.mouse ? " with a mouse" : ""));
        bool planted = false;
        GalleryRun* running = nullptr;
        GalleryRun run(
            GALLERY_DIR,
            [&](const host::CapturedFrame&, int scene, uint64_t n) {
                // Planting at the run's first present, whatever its scene, puts the passage to the
                // case's scene under watch too.
                if (!planted) {  // the buffers exist by the first frame
                    for (const Slack& s : slack()) {
                        testing_support::claim_slack(
                            s.block);  // the canaries' bytes are the test's
                        dos::far_fill(s.block + static_cast<uint16_t>(s.from), kCanary,
                                      0x10000 - s.from);
                    }
                    planted = true;
                }
                if (scene != c.scene) return true;
                for (const Poke& p : c.pokes) {
                    if (p.at != n) continue;
                    if (p.key != 0) {
                        press(running->host(), p.key);
                    } else {
                        running->host().move_pointer(p.x, p.y, p.buttons);
                    }
                }
                // The last poke comes at present 160, so its effects have 240 more presents to
                // show up in the slack or the title.
                return n < 400;
            },
            c.mouse);
        running = &run;
        if (c.scene > 0) run.host().type(static_cast<uint8_t>('1' + c.scene));
        ASSERT_EQ(run.run(), 0);
        EXPECT_FALSE(run.ran_away());
        // The program has ended, but `run` still owns the machine, so its memory can be read.
        for (const Slack& s : slack()) {
            std::vector<uint8_t> bytes(0x10000 - s.from);
            dos::far_read(bytes.data(), s.block + static_cast<uint16_t>(s.from),
                          static_cast<uint32_t>(bytes.size()));
            EXPECT_EQ(std::count(bytes.begin(), bytes.end(), kCanary),
                      static_cast<long>(bytes.size()))
                << "segment " << std::hex << s.block.segment();
        }
        EXPECT_EQ(run.host().title().rfind(c.title_at_end, 0), 0u) << run.host().title();
        // These engine globals outlive a run, so a changed value would carry over into the next
        // case.
        EXPECT_EQ(gfx::FIRE_HEIGHT, 1) << "the fire's setting is put back";
        EXPECT_EQ(gfx::star_first, 1);
    }
}

// The callback never asks to stop; should the gallery start after all, GalleryRun's own limit on
// presents would press Esc. Status 2 is the program's, as the harness reports its folder failures
// as -100 to -102.
TEST(Gallery, StartedAwayFromItsPicturesItSaysWhichIsMissingAndStaysInTextMode) {
    testing_support::ScratchDir empty;
    GalleryRun run(empty.path().string(),
                   [](const host::CapturedFrame&, int, uint64_t) { return true; });
    EXPECT_EQ(run.run(), 2);
    EXPECT_EQ(
        run.host().stdout_text(),
        "gallery: quadro1.pcx is not in the current folder; start the gallery in the folder of its "
        "pictures\n");
    // An empty list is stricter than ending in text mode: it also rules out a switch to graphics
    // and back.
    EXPECT_TRUE(run.host().mode_changes().empty());
}

TEST(Gallery, AStormOfKeysInOneFrameIsTakenInTurnAndEscStillLeaves) {
    const std::string storm = "12345678 8765432 1 2 3 4 5 6 7 8 h+-ma";
    bool sent = false;
    GalleryRun* running = nullptr;
    GalleryRun run(GALLERY_DIR, [&](const host::CapturedFrame&, int scene, uint64_t n) {
        // The present number restarts with each change of scene and the storm itself contains '2',
        // so without `sent` a return to this scene would set it off again.
        if (scene == 1 && n == 5 && !sent) {
            for (const char c : storm) running->host().type(static_cast<uint8_t>(c));
            running->host().key_down(0x4D, 0);  // Right, beyond what the key buffer holds
            sent = true;
        }
        // Esc comes once a scene has lasted 600 presents after the storm, which leaves time for
        // the queued keys to be used up.
        return !sent || n < 600;
    });
    running = &run;
    run.host().type('2');
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(run.ran_away());
    EXPECT_EQ(run.host().mode(), pc::VideoMode::Text);
}

// Presses one arrow at each present of the fire scene, 151 times in all, and samples the height
// before each press. Equality with the limit shows both that the height gets there and that no
// sample went beyond it.
TEST(Gallery, FireHeightStaysWithinItsRange) {
    for (const int16_t key : {gallery::kKeyUp, gallery::kKeyDown}) {
        GalleryRun* running = nullptr;
        int16_t highest = -1000, lowest = 1000;
        GalleryRun run(GALLERY_DIR, [&](const host::CapturedFrame&, int scene, uint64_t n) {
            if (scene != 2) return true;
            // The first present is left out because no arrow has been pressed before it.
            if (n > 0) {
                highest = std::max<int16_t>(highest, gfx::FIRE_HEIGHT);
                lowest = std::min<int16_t>(lowest, gfx::FIRE_HEIGHT);
            }
            press(running->host(), key);
            return n < 150;
        });
        running = &run;
        run.host().type('3');
        ASSERT_EQ(run.run(), 0);
        if (key == gallery::kKeyUp) {
            EXPECT_EQ(highest, gallery::kFireHeightMax);
        } else {
            EXPECT_EQ(lowest, gallery::kFireHeightMin);
        }
    }
}

}  // namespace

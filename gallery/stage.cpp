/*
 * Runs the per-frame bookkeeping the scenes share: waiting for the retrace, drawing the caption,
 * counting frames and reading keys. All state lives in the caller's Stage. The frame count decides
 * whether the caption is drawn, and a navigation key changes next, which hold tests before every
 * frame. Nothing here sets next back to kStay, so the caller does that before a scene is entered
 * again.
 */
#include "gallery/stage.h"

#include <cstdio>

#include "gallery/font.h"
#include "gfx/gfx.h"

namespace gallery {

using namespace gfx;

namespace {

constexpr uint8_t kTextColour = 255, kBoxColour = 0;
constexpr const char* kNavigation = "Space, Right: next   Left: back   1-8   Esc: quit";
constexpr const char* kNavigationNoArrows = "Space: next   1-8: jump   Esc: quit";

void number_and_name(const Stage& s, char (&out)[40]) {
    std::snprintf(out, sizeof out, "%d %s", s.index + 1, s.name);
}

bool captioned(const Stage& s) {
    return s.frame < kCaptionFrames;
}

const char* navigation_keys(const Stage& s) {
    return s.arrows_are_scene_keys ? kNavigationNoArrows : kNavigation;
}

}  // namespace

void begin(Stage& s) {
    dos::srand(kSeed);
    char title[160];
    std::snprintf(title, sizeof title, "Gallery - %d/%d %s - %s - %s", s.index + 1, kSceneCount,
                  s.name, s.keys, navigation_keys(s));
    dos::set_title(title);
}

int16_t navigation(const Stage& s, int16_t key) {
    const bool arrows = !s.arrows_are_scene_keys;
    if (key == kKeyEsc) return kLeave;
    if (key == kKeySpace || (arrows && key == kKeyRight))
        return static_cast<int16_t>((s.index + 1) % kSceneCount);
    // Adding kSceneCount first keeps the remainder from going negative: from index 0, (0 + 8 - 1)
    // % 8 gives 7, the last scene.
    if (arrows && key == kKeyLeft)
        return static_cast<int16_t>((s.index + kSceneCount - 1) % kSceneCount);
    if (key >= '1' && key < '1' + kSceneCount) return static_cast<int16_t>(key - '1');
    return kStay;
}

int16_t take_keys(Stage& s) {
    int16_t own = 0;
    while (dos::kbhit()) {
        int16_t key = dos::getch();
        // A key without an ASCII code arrives as two reads, 0 and then the scan code, so both must
        // be taken here.
        if (key == 0) key = static_cast<int16_t>(256 + dos::getch());
        const int16_t to = navigation(s, key);
        if (to != kStay) {
            s.next = to;
            // Keys behind the navigation key stay queued, and a scene key read earlier in this
            // call is dropped.
            return 0;
        }
        own = key;
    }
    return own;
}

int16_t caption_width(const Stage& s) {
    char first[40];
    number_and_name(s, first);
    int16_t w = text_width(first);
    for (const char* line : {s.keys, navigation_keys(s)}) {
        if (text_width(line) > w) w = text_width(line);
    }
    // Text starts at column 3, so 5 extra columns leave 2 to the right of the longest line.
    return static_cast<int16_t>(w + 5);
}

void draw_caption(const Stage& s, far_ptr<uint8_t> screen) {
    const int16_t w = caption_width(s);
    for (int16_t y = 0; y < kCaptionHeight; ++y)
        dos::far_fill(screen + static_cast<uint16_t>(y * 320), kBoxColour, w);
    char first[40];
    number_and_name(s, first);
    draw_text(screen, 3, 2, first, kTextColour);
    draw_text(screen, 3, 11, s.keys, kTextColour);
    draw_text(screen, 3, 20, navigation_keys(s), kTextColour);
}

int16_t show(Stage& s) {
    wait_retrace();
    copyscr(physicalscreen, virtualscreen);
    // Drawn on the video frame only, so virtualscreen never holds the caption and the next copy
    // wipes it.
    if (captioned(s)) draw_caption(s, physicalscreen);
    ++s.frame;
    return take_keys(s);
}

int16_t show_frame(Stage& s, far_ptr<uint8_t> under) {
    if (captioned(s)) {
        draw_caption(s, physicalscreen);
    } else if (s.frame == kCaptionFrames) {
        const int16_t w = caption_width(s);
        if (under.is_null()) {
            for (int16_t y = 0; y < kCaptionHeight; ++y)
                dos::far_fill(physicalscreen + static_cast<uint16_t>(y * 320), 0, w);
        } else {
            // Row 0 and column 319 are outside what the block copies write.
            for (int16_t y = 0; y < kCaptionHeight; ++y) {
                dos::far_copy(physicalscreen + static_cast<uint16_t>(y * 320),
                              under + static_cast<uint16_t>(y * 320), w);
            }
        }
    }
    wait_retrace();
    ++s.frame;
    return take_keys(s);
}

int16_t after(Stage& s, uint32_t ms) {
    // Division drops the fraction: 2400 ms adds 168 frames, 14 ms adds none.
    s.frame += ms * 70 / 1000;
    return take_keys(s);
}

void hold(Stage& s, uint32_t frames) {
    for (uint32_t i = 0; i < frames && s.next == kStay; ++i) show(s);
}

}  // namespace gallery

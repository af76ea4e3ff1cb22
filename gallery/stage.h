// What every scene of the gallery shares: its frame count, the keys that move
// between scenes, the caption, and the three ways a frame reaches the screen.
//
// A scene's frames depend on nothing but its frame count, the generator's seed
// (set when the scene begins) and the input it is given: so a run can be
// played again exactly, on the headless machine or in a window.
#pragma once

#include <cstdint>

#include "gfx/types.h"

namespace gallery {

using gfx::far_ptr;

inline constexpr int16_t kSceneCount = 8;
inline constexpr int16_t kStay = -2;   // Stage::next while the scene goes on
inline constexpr int16_t kLeave = -1;  // Esc: the program ends
// Two seconds at the adapter's 70 Hz.
inline constexpr uint32_t kCaptionFrames = 140;
inline constexpr int16_t kCaptionHeight = 29;
// The generator's seed at the start of every scene.
inline constexpr uint16_t kSeed = 1994;

// Keys as take_keys gives them: the ASCII code, or 256 + the scan code for a
// key without one.
inline constexpr int16_t kKeyEsc = 27, kKeySpace = 32;
inline constexpr int16_t kKeyUp = 256 + 0x48, kKeyDown = 256 + 0x50, kKeyLeft = 256 + 0x4B,
                         kKeyRight = 256 + 0x4D;

// Where the gallery keeps its sprites (and a second picture where a scene needs
// one): a 64000-byte block of its own beside virtualscreen and tempscreen.
inline far_ptr<uint8_t> sheet;

struct Stage {
    int16_t index;               // 0..7
    const char* name;            // "Fire"
    const char* keys;            // the scene's own keys as the caption shows them, or what it shows
    bool arrows_are_scene_keys;  // when set, Left and Right belong to the scene
    uint32_t frame = 0;          // frames since the scene began; blocking routines count their time
    int16_t next = kStay;        // the scene to go to, kLeave, or kStay
};

// Seeds the generator and names the scene in the window title.
void begin(Stage& s);
// Takes every waiting key: navigation sets s.next, and the scene's last own key
// is returned (0 when there is none).
int16_t take_keys(Stage& s);
// Where the scene's navigation leads from key code `key`: kStay when nowhere.
int16_t navigation(const Stage& s, int16_t key);

// Double-buffered frame: waits for the retrace, copies virtualscreen to the
// video frame and draws the caption over it while the scene is young.
int16_t show(Stage& s);
// For scenes that draw into the video frame themselves: the caption, then the
// retrace. When the caption expires its box is cleared to colour 0, or taken
// from `under` (a buffer holding what lies beneath it) when given.
int16_t show_frame(Stage& s, far_ptr<uint8_t> under = {});
// After a routine that ran for `ms` milliseconds of the machine's clock (a fade,
// a transition): counts its frames and takes the keys.
int16_t after(Stage& s, uint32_t ms);
// show() for `frames` frames, or until a key leaves the scene.
void hold(Stage& s, uint32_t frames);

// The caption, top left: the scene's number and name, its own keys, and the
// keys that lead to the other scenes.
void draw_caption(const Stage& s, far_ptr<uint8_t> screen);
int16_t caption_width(const Stage& s);

}  // namespace gallery

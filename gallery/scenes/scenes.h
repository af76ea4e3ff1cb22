// The eight scenes, each in a file of its own. A scene runs until a key leads
// elsewhere and leaves the engine's settings as it found them.
#pragma once

#include "gallery/stage.h"

namespace gallery {

void fades(Stage& s);
void sprites(Stage& s);
void fire(Stage& s);
void particles(Stage& s);
void transitions(Stage& s);
void rotation(Stage& s);
void circular_brush(Stage& s);
void mouse_scene(Stage& s);

// Pictures and timings the scenes share with the tests.
inline constexpr const char* kPictureA = "quadro1.pcx";
inline constexpr const char* kPictureB = "quadro2.pcx";
inline constexpr const char* kPictureC = "mare.pcx";  // the sprites' sea
inline constexpr const char* kFrameOverlay = "cornice.pcx";
inline constexpr const char* kFish = "pesce.pcx";
inline constexpr const char* kBrick = "mattone.pcx";
inline constexpr const char* kArrow = "freccia.pcx";
inline constexpr uint8_t kSpriteKey = 250;  // the fish's and the arrow's transparent colour

}  // namespace gallery

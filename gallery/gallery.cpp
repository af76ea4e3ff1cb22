/*
 * Checks for the pictures, allocates the buffers, then runs scenes from a table until one leaves
 * kLeave as the next index. Each turn builds a fresh Stage from a table row, and the scene answers
 * through its next field. Every error return comes before set_vga_mode, so none has to restore
 * text mode.
 */
#include "gallery/gallery.h"

#include "gallery/scenes/scenes.h"
#include "gfx/gfx.h"

namespace gallery {

using namespace gfx;

namespace {

struct Scene {
    const char* name;
    const char* keys;
    // True only for rotation, which steers with Left and Right; fire reads just Up and Down and
    // leaves it false.
    bool arrows_are_scene_keys;
    void (*run)(Stage&);
};

// Stage.next indexes these rows, so moving one changes which scene an index starts; a missing row
// would leave a null run.
constexpr Scene kScenes[kSceneCount] = {
    {"Fading in and out", "Up from black, a white flash, down and up again", false, fades},
    {"Fish in the sea", "Sprites: see-through, mirrored, cut at the edges", false, sprites},
    {"Fire", "h: high or low flames   Up, Down: taller, shorter", false, fire},
    {"Stars, snow and rain", "Over black, then over the picture", false, particles},
    {"Transitions", "Outlines, poured gold, a dissolve, an opening", false, transitions},
    {"Turning and zooming", "Arrows turn and zoom   a: on its own again", true, rotation},
    {"Circular brush", "At full speed, then slowed down and round", false, circular_brush},
    {"The mouse", "m: pointer on, off   + -: speed   click: colour", false, mouse_scene},
};

// Every picture the scenes load, looked for before the screen changes mode, so
// a gallery started in the wrong folder says so instead of showing empty scenes.
bool pictures_found() {
    for (const char* name :
         {kPictureA, kPictureB, kPictureC, kFrameOverlay, kFish, kBrick, kArrow}) {
        dos::FILE* f = dos::fopen(name, "rb");
        if (f == nullptr) {
            dos::printf(
                "gallery: %s is not in the current folder; start the gallery in the folder of its "
                "pictures\n",
                name);
            return false;
        }
        dos::fclose(f);
    }
    return true;
}

}  // namespace

int16_t main() {
    if (!pictures_found()) return 2;
    if (create_screen(2) == 1) return 1;
    sheet = dos::farmalloc(64000);
    if (sheet.is_null()) return 1;
    set_vga_mode();
    int16_t next = 0;
    while (next != kLeave) {
        const Scene& scene = kScenes[next];
        Stage s{next, scene.name, scene.keys, scene.arrows_are_scene_keys};
        begin(s);
        scene.run(s);
        // Scenes loop while s.next is kStay, so here it holds a row index or kLeave.
        next = s.next;
    }
    set_text_mode();
    return 0;
}

}  // namespace gallery

// Stars, snow and rain, one after another, each over black and then over the
// picture. Stars move on the video frame itself; snow and rain fall through the
// off-screen buffer, which gets its background back before every frame.
#include "gallery/scenes/particles.h"

#include "gallery/scenes/scenes.h"
#include "gfx/gfx.h"

namespace gallery {

using namespace gfx;

namespace {

using Field = void (*)();
constexpr Field kFields[] = {stelle, neve, pioggia};

void star_phase(Stage& s, bool over_picture) {
    if (over_picture) {
        copyscr(physicalscreen, tempscreen);
    } else {
        clrscreen(physicalscreen);
    }
    stelle();  // the first call places the stars
    for (uint32_t i = 0; i < kPhaseFrames && s.next == kStay; ++i) {
        // Over the picture each star erases to colour 0, a dark pixel behind it.
        if (over_picture) copyscr(physicalscreen, tempscreen);
        stelle();
        show_frame(s, over_picture ? far_ptr<uint8_t>(tempscreen) : far_ptr<uint8_t>{});
    }
}

void falling_phase(Stage& s, Field field, bool over_picture) {
    field();  // the first call places the flakes or drops
    for (uint32_t i = 0; i < kPhaseFrames && s.next == kStay; ++i) {
        if (over_picture) {
            copyscr(virtualscreen, tempscreen);
        } else {
            clrscreen(virtualscreen);
        }
        field();
        show(s);
    }
}

}  // namespace

void particles(Stage& s) {
    pcx(kPictureA);
    copyscr(tempscreen, virtualscreen);
    for (int16_t phase = 0; s.next == kStay; phase = static_cast<int16_t>((phase + 1) % kPhases)) {
        const Field field = kFields[phase / 2];
        const bool over_picture = phase % 2 == 1;
        star_first = 1;
        dos::srand(static_cast<uint16_t>(kSeed + phase));
        if (field == stelle) {
            star_phase(s, over_picture);
        } else {
            falling_phase(s, field, over_picture);
        }
    }
    star_first = 1;
}

}  // namespace gallery

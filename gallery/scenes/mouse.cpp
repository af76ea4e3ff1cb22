// The mouse: what load_mouse found, an arrow that follows the driver's pointer
// inside a box set with set_mouselimits, M to show or hide the driver's cursor,
// + and - for set_mousespeed, and a button press to recolour the arrow.
#include "gallery/scenes/mouse.h"

#include <cstdio>

#include "gallery/font.h"
#include "gallery/scenes/scenes.h"
#include "gfx/gfx.h"

namespace gallery {

using namespace gfx;

namespace {

constexpr int16_t kArrowW = 11, kArrowH = 17;  // freccia.pcx, at column 0 of the sheet
constexpr uint8_t kText = 255;
constexpr int16_t kSpeedCount = sizeof kSpeeds / sizeof kSpeeds[0];

struct Pointer {
    int16_t x, y;
    uint16_t buttons;
};

// Interrupt 33h function 3, as a program asks for it. Horizontal positions
// come in the driver's units, two a pixel in this mode.
Pointer read_pointer() {
    dos::REGS r;
    r.ax = 3;
    dos::int86(0x33, r);
    return {static_cast<int16_t>(r.cx >> 1), static_cast<int16_t>(r.dx), r.bx};
}

void set_arrow_colour(int16_t n) {
    const ArrowColour& c = kArrowColours[n % 4];
    change_pal(static_cast<int8_t>(kArrowFill), c.r, c.g, c.b);
}

}  // namespace

void mouse_scene(Stage& s) {
    pcx(kPictureB);
    clrscreen(sheet);
    spritebuffer(kArrow, 0, 0, 0, sheet);
    const bool found = load_mouse() == 1;
    // The box, outlined into the background; rettangolo shows it too.
    rettangolo(kBoxLeft - 1, kBoxTop - 1, kBoxRight + kArrowW, kBoxBottom + kArrowH,
               static_cast<int8_t>(kText));
    copyscr(tempscreen, virtualscreen);
    set_mouselimits(2 * kBoxLeft, 2 * kBoxRight, kBoxTop, kBoxBottom);
    int16_t speed = 2, colour = 0;
    set_mousespeed(kSpeeds[speed], static_cast<int16_t>(2 * kSpeeds[speed]));
    set_arrow_colour(colour);
    bool cursor = false;
    uint16_t held = 0;
    while (s.next == kStay) {
        copyscr(virtualscreen, tempscreen);
        char line[64];
        if (found) {
            const Pointer p = read_pointer();
            if ((p.buttons & ~held) != 0) set_arrow_colour(++colour);
            held = p.buttons;
            copyimmtrasp(virtualscreen, sheet, kArrowW, kArrowH, 0, 0, p.x, p.y,
                         static_cast<int8_t>(kSpriteKey));
            std::snprintf(line, sizeof line, "Mouse found   x %d y %d   speed %d   pointer %s", p.x,
                          p.y, kSpeeds[speed], cursor ? "on" : "off");
        } else {
            std::snprintf(line, sizeof line, "No mouse: the scene goes on without one");
        }
        draw_text(virtualscreen, 8, 188, line, kText);
        const int16_t key = show(s);
        if (key == 'm' || key == 'M') {
            cursor = !cursor;
            if (cursor) {
                mouse();
            } else {
                nomouse();
            }
        }
        if ((key == '+' || key == '=') && speed + 1 < kSpeedCount) ++speed;
        if (key == '-' && speed > 0) --speed;
        if (key == '+' || key == '=' || key == '-')
            set_mousespeed(kSpeeds[speed], static_cast<int16_t>(2 * kSpeeds[speed]));
    }
    if (cursor) nomouse();
    set_mouselimits(0, 639, 0, 199);
}

}  // namespace gallery

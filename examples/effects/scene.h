// The picture the effect examples work on, drawn by the program itself so that
// it needs no file: a sky from deep blue to orange, a sun, green hills and a
// chequered field, in a palette of its own. Pixels are 5 wide for 6 high on
// the 4:3 screen, so the sun is drawn 6/5 as wide as it is high to look round.
#pragma once

#include "gfx/gfx.h"

namespace scene {

inline constexpr int8_t kSnow = 107;  // the snow's colour, white here

// Register values (0..63): sky 1..100, sun 141..160, hills 110..140, field 161..200.
inline void make_palette(gfx::PAL* pal) {
    for (int16_t i = 0; i < 256; ++i) pal[i] = {0, 0, 0};
    for (int16_t i = 1; i <= 100; ++i)
        pal[i] = {static_cast<int8_t>(4 + i * 56 / 100), static_cast<int8_t>(6 + i * 30 / 100),
                  static_cast<int8_t>(40 - i * 24 / 100)};
    for (int16_t i = 101; i <= 109; ++i) pal[i] = {63, 63, 63};
    for (int16_t i = 110; i <= 140; ++i)
        pal[i] = {static_cast<int8_t>(4 + (i - 110) / 3), static_cast<int8_t>(16 + (i - 110)),
                  static_cast<int8_t>(6 + (i - 110) / 4)};
    for (int16_t i = 141; i <= 160; ++i)
        pal[i] = {63, static_cast<int8_t>(63 - (i - 141)), static_cast<int8_t>(40 - 2 * (i - 141))};
    for (int16_t i = 161; i <= 200; ++i)
        pal[i] = {static_cast<int8_t>(30 + (i - 161) / 2), static_cast<int8_t>(18 + (i - 161) / 3),
                  static_cast<int8_t>(8 + (i - 161) / 5)};
}

// The colour of pixel (x, y).
inline int8_t colour_at(int16_t x, int16_t y) {
    const int16_t sx = static_cast<int16_t>(x - 232), sy = static_cast<int16_t>(y - 62);
    const int32_t sun = 25 * sx * sx + 36 * sy * sy;  // (sx / 6)² + (sy / 5)², times 900
    if (sun < 900 * 5 * 5) return static_cast<int8_t>(141 + sun * 19 / (900 * 25));
    const int16_t hill = static_cast<int16_t>(
        128 + 14 * ((x / 4) % 24 < 12 ? (x / 4) % 12 : 12 - (x / 4) % 12) / 12 -
        (x > 160 ? (x - 160) / 10 : 0));
    if (y >= 170)
        return static_cast<int8_t>(161 + ((x / 20 + y / 10) % 2) * 20 + (y - 170) * 19 / 29);
    if (y >= hill) return static_cast<int8_t>(110 + (y - hill) * 30 / 60);
    return static_cast<int8_t>(1 + y * 99 / 170);
}

// Draws the picture into a screen buffer.
inline void draw(dos::far_ptr<int8_t> screen) {
    for (uint16_t y = 0; y < 200; ++y)
        for (uint16_t x = 0; x < 320; ++x)
            gfx::putpixel(x, y, colour_at(static_cast<int16_t>(x), static_cast<int16_t>(y)),
                          screen);
}

}  // namespace scene

#include "tools/picture/gallery_pictures.h"

#include <algorithm>
#include <cstdlib>

namespace picture {

namespace {

struct Rgb {
    int r, g, b;
};

void ramp(std::array<uint8_t, 768>& pal, int first, int count, Rgb from, Rgb to) {
    for (int i = 0; i < count; ++i) {
        const auto mix = [&](int a, int b) {
            return static_cast<uint8_t>(a + (b - a) * i / (count - 1));
        };
        pal[3 * (first + i)] = mix(from.r, to.r);
        pal[3 * (first + i) + 1] = mix(from.g, to.g);
        pal[3 * (first + i) + 2] = mix(from.b, to.b);
    }
}

void entry(std::array<uint8_t, 768>& pal, int i, Rgb c) {
    pal[3 * i] = static_cast<uint8_t>(c.r);
    pal[3 * i + 1] = static_cast<uint8_t>(c.g);
    pal[3 * i + 2] = static_cast<uint8_t>(c.b);
}

// Palette layout: 1..63 sky, 64..127 meadow, 128..191 warm, 192..223 grey,
// 224..235 fish, 240..247 brick, 248 gold.
constexpr int kSky = 1, kMeadow = 64, kWarm = 128, kGrey = 192, kFish = 224, kBrick = 240;
constexpr uint8_t kGold = 248, kBlack = 0;

GalleryPicture blank(const char* name, uint16_t w, uint16_t h, uint8_t fill) {
    return {name, w, h, std::vector<uint8_t>(size_t{w} * h, fill)};
}

int isqrt(int v) {
    int r = 0;
    while ((r + 1) * (r + 1) <= v) ++r;
    return r;
}

// A meadow under a morning sky, a sun and a row of posts.
GalleryPicture landscape() {
    GalleryPicture p = blank("quadro1.pcx", 320, 200, kBlack);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const int hill = 120 + std::abs((x % 160) - 80) / 4;
            uint8_t c;
            if (y >= hill) {
                c = static_cast<uint8_t>(kMeadow + std::min(63, (y - hill) * 63 / (200 - hill + 1) +
                                                                    (x / 8 + y / 4) % 3));
            } else {
                c = static_cast<uint8_t>(kSky + y * 62 / 140);
            }
            const int dx = x - 250, dy = y - 45, d2 = dx * dx + dy * dy;
            if (d2 < 26 * 26) c = static_cast<uint8_t>(kWarm + 63 - isqrt(d2) * 2);
            if (y == hill) c = kBlack;  // the ridge, and the posts: colour 0, which white() flashes
            if (y >= hill - 18 && y < hill && x % 40 >= 18 && x % 40 < 22) c = kBlack;
            p.pixels[size_t{320} * y + x] = c;
        }
    }
    return p;
}

// Rings about the centre over a checkerboard of two greys.
GalleryPicture rings() {
    GalleryPicture p = blank("quadro2.pcx", 320, 200, kBlack);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const int dx = x - 160, dy = y - 100;
            const int d = isqrt(dx * dx + dy * dy);
            uint8_t c;
            if (d < 90) {
                c = static_cast<uint8_t>(kWarm + 63 - (d / 3) * 3 % 64);
            } else {
                c = static_cast<uint8_t>(kGrey + (((x / 16) + (y / 16)) % 2 ? 24 : 10));
            }
            p.pixels[size_t{320} * y + x] = c;
        }
    }
    return p;
}

// A gold frame round the edge and a brass plate at the bottom; colour 0 elsewhere (transparent).
GalleryPicture frame() {
    GalleryPicture p = blank("cornice.pcx", 320, 200, kBlack);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const int edge = std::min(std::min(x, 319 - x), std::min(y, 199 - y));
            uint8_t c = kBlack;
            if (edge < 6) c = edge == 2 ? static_cast<uint8_t>(kGrey + 30) : kGold;
            if (y >= 186 && y < 194 && x >= 120 && x < 200)
                c = static_cast<uint8_t>(kWarm + 40 + (x - 120) % 8);
            p.pixels[size_t{320} * y + x] = c;
        }
    }
    return p;
}

// A fish facing right, 23 × 15: an odd width, transparent colour 250.
GalleryPicture fish() {
    GalleryPicture p = blank("pesce.pcx", 23, 15, kGalleryFishKey);
    for (int y = 0; y < 15; ++y) {
        for (int x = 0; x < 23; ++x) {
            const int dx = x - 13, dy = y - 7;
            uint8_t& c = p.pixels[size_t{23} * y + x];
            if (dx * dx * 4 + dy * dy * 16 <= 9 * 9 * 4)
                c = static_cast<uint8_t>(kFish + (y + x / 3) % 8);
            if (x < 5 && std::abs(dy) <= 5 - x) c = static_cast<uint8_t>(kFish + 8 + x % 4);
            if (x == 18 && y == 5) c = kGalleryWhite;
            if (x == 19 && y == 5) c = kBlack;
        }
    }
    return p;
}

// A brick tile, 16 × 16, opaque.
GalleryPicture brick() {
    GalleryPicture p = blank("mattone.pcx", 16, 16, kBrick);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool mortar = y % 8 == 7 || (x + (y / 8) * 8) % 16 == 15;
            p.pixels[size_t{16} * y + x] =
                static_cast<uint8_t>(mortar ? kGrey + 20 : kBrick + 1 + (x * 3 + y) % 6);
        }
    }
    return p;
}

// The mouse arrow, 11 × 17: fill colour 249 outlined in black, transparent colour 250.
GalleryPicture arrow() {
    GalleryPicture p = blank("freccia.pcx", 11, 17, kGalleryFishKey);
    for (int y = 0; y < 17; ++y) {
        for (int x = 0; x < 11; ++x) {
            const bool inside = y < 14 ? x <= y * 10 / 13 : (x >= 4 && x <= 6 && y < 17);
            const bool border =
                inside && (x == 0 || x == (y < 14 ? y * 10 / 13 : 6) || y == 16 || x == 4);
            if (inside) p.pixels[size_t{11} * y + x] = border ? kBlack : kGalleryArrowBody;
        }
    }
    return p;
}

// Colours the engine's star, snow and rain fields draw in: kept for them, so
// no picture uses them and they can be as bright as a particle should be.
struct Particle {
    uint8_t index;
    Rgb c;
};
constexpr Particle kParticleColours[] = {
    {37, {110, 110, 130}},  {86, {200, 210, 255}}, {129, {255, 240, 150}},
    {215, {255, 255, 255}},                                                // stars
    {107, {250, 250, 255}}, {73, {200, 200, 215}},                         // snow
    {53, {90, 120, 220}},   {54, {120, 150, 240}}, {58, {160, 190, 255}},  // rain
};

bool reserved(uint8_t c) {
    for (const Particle& p : kParticleColours) {
        if (p.index == c) return true;
    }
    return false;
}

void avoid_particle_colours(GalleryPicture& p) {
    for (uint8_t& c : p.pixels) {
        while (reserved(c)) ++c;
    }
}

}  // namespace

std::array<uint8_t, 768> gallery_palette() {
    std::array<uint8_t, 768> pal{};
    ramp(pal, kSky, 63, {30, 60, 150}, {200, 225, 255});
    ramp(pal, kMeadow, 64, {120, 200, 60}, {20, 70, 20});
    ramp(pal, kWarm, 64, {120, 20, 10}, {255, 230, 120});
    ramp(pal, kGrey, 32, {20, 20, 24}, {235, 235, 240});
    ramp(pal, kFish, 8, {255, 120, 20}, {250, 190, 60});
    ramp(pal, kFish + 8, 4, {200, 60, 20}, {240, 100, 40});
    ramp(pal, kBrick, 8, {130, 50, 30}, {190, 80, 50});
    entry(pal, kGold, {220, 180, 60});
    entry(pal, kGalleryArrowBody, {250, 250, 250});
    entry(pal, kGalleryFishKey, {255, 0, 255});
    entry(pal, 254, {40, 40, 60});
    entry(pal, kGalleryWhite, {255, 255, 255});
    for (const Particle& p : kParticleColours) entry(pal, p.index, p.c);
    return pal;
}

std::vector<GalleryPicture> gallery_pictures() {
    std::vector<GalleryPicture> all = {landscape(), rings(), frame(), fish(), brick(), arrow()};
    for (GalleryPicture& p : all) avoid_particle_colours(p);
    return all;
}

}  // namespace picture

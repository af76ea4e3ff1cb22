#include "tools/picture/gallery_pictures.h"

#include <algorithm>
#include <cstdlib>

namespace picture {

namespace {

// Mode 13h on a 4:3 monitor shows its pixels 5 wide for 6 high. Everything
// round is drawn in screen units: a pixel step across is 5 units, down 6, so a
// circle of radius r (in pixels across) is round on the monitor, r × 5/6 rows high.
constexpr int kAcross = 5, kDown = 6;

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

// The palette, in runs that leave out the entries the engine's star, snow and
// rain fields draw in (37, 53, 54, 58, 73, 86, 107, 129, 215), so no picture
// is spoilt by them and they can be as bright as a particle should be.
constexpr int kDusk = 1, kDuskCount = 36;     // the evening sky, indigo to orange
constexpr int kSun = 38, kSunCount = 15;      // white-hot centre to red rim
constexpr int kGlint = 55;                    // 3: bubbles' and glints' highlights
constexpr int kSea = 59, kSeaCount = 14;      // the evening sea, pink to navy
constexpr int kSand = 74, kSandCount = 12;    // the sea floor, lit to shaded
constexpr int kWater = 87, kWaterCount = 20;  // under the sea, cyan to deep blue
constexpr int kPlanet = 108, kPlanetCount = 16;
constexpr int kRing = 124, kRingCount = 5;
constexpr int kTileA = 130, kTileB = 146, kTileCount = 16;  // the chequered plain
constexpr int kSpace = 162, kSpaceCount = 16;
constexpr int kWeed = 178, kWeedCount = 8;
constexpr int kRock = 186, kRockCount = 8;
constexpr int kGrey = 202, kGreyCount = 13;
constexpr int kFish = 216;   // 8 orange, then white, then 3 fin shades
constexpr int kBrick = 228;  // 8
constexpr uint8_t kGold = 248, kBlack = 0;

GalleryPicture blank(const char* name, uint16_t w, uint16_t h, uint8_t fill) {
    return {name, w, h, std::vector<uint8_t>(size_t{w} * h, fill)};
}

int isqrt(int64_t v) {
    if (v <= 0) return 0;
    int64_t r = 0, bit = int64_t{1} << 40;
    while (bit > v) bit >>= 2;
    while (bit != 0) {
        if (v >= r + bit) {
            v -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
        bit >>= 2;
    }
    return static_cast<int>(r);
}

// The distance from the centre in pixels across, as the monitor shows it.
int round_distance(int dx, int dy) {
    return isqrt(int64_t{dx * kAcross} * (dx * kAcross) + int64_t{dy * kDown} * (dy * kDown)) /
           kAcross;
}

// A 4 × 4 ordered dither: `value` in sixteenths of a step, the index to use at x, y.
int dither(int value16, int x, int y) {
    static constexpr int kBayer[4][4] = {
        {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (value16 + kBayer[y & 3][x & 3]) / 16;
}

// A smooth-looking step between `first` and `first + count - 1` for t of span.
uint8_t shade(int first, int count, int t, int span, int x, int y) {
    const int v = dither(std::clamp(t, 0, span) * (count - 1) * 16 / std::max(span, 1), x, y);
    return static_cast<uint8_t>(first + std::min(v, count - 1));
}

// Scattered points, the same on every build.
bool sparkle(int x, int y, int one_in) {
    const uint32_t h =
        (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u);
    return (h * 2654435761u >> 20) % static_cast<uint32_t>(one_in) == 0;
}

// 0 .. top .. 0 over a period of 2 × top.
int triangle(int v, int top) {
    const int t = ((v % (2 * top)) + 2 * top) % (2 * top);
    return t < top ? t : 2 * top - t;
}

// A lighthouse on a headland at sunset: the sun, round, sinking into the sea
// behind bands of haze, its glitter on the water, the lamp's beams. The rock,
// the tower and the gulls are colour 0, so a flash of register 0 lights them.
GalleryPicture sunset() {
    GalleryPicture p = blank("quadro1.pcx", 320, 200, kBlack);
    constexpr int kHorizon = 128, kSunX = 206, kSunY = 112, kSunR = 44;
    constexpr int kTowerX = 46, kLampY = 46;
    const auto headland = [](int x) {  // the rock's top at column x
        return 104 + x * x / 520 + triangle(x * 3, 5) - (x < 20 ? (20 - x) / 3 : 0);
    };
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            uint8_t c;
            if (y < kHorizon) {
                c = shade(kDusk, kDuskCount, y, kHorizon - 1, x, y);
                // The lamp's two beams, lighter sky in a widening wedge.
                const int bx = x - kTowerX, by = y - kLampY;
                if (std::abs(bx) > 6 && std::abs(by) * 7 < std::abs(bx) && std::abs(bx) < 160)
                    c = static_cast<uint8_t>(
                        std::min(kDusk + kDuskCount - 1, c + 5 - dither(std::abs(bx) / 2, x, y)));
                if (y < 60 && sparkle(x, y, 220)) c = static_cast<uint8_t>(kGrey + 12 - y / 10);
                const int d = round_distance(x - kSunX, y - kSunY);
                // Haze crosses the lower half of the sun in bands that widen downwards.
                const int below = y - (kSunY - 32);
                const bool haze = below >= 8 && below % 8 < below / 8;
                if (d < kSunR && !haze) c = shade(kSun, kSunCount, d, kSunR, x, y);
            } else {
                const int depth = y - kHorizon;
                c = shade(kSea, kSeaCount, depth, 200 - kHorizon, x, y);
                // The sun's glitter: short bright dashes under it, wider nearer.
                const int reach = 24 + depth / 2;
                const int dash = (x / 6 + depth * 5 + (depth * depth) / 7) % 7;
                if (std::abs(x - kSunX) < reach - triangle(depth * 3, 9) && dash < 2 &&
                    depth % 3 != 2)
                    c = static_cast<uint8_t>(kSun + 4 + depth / 12);
                if (depth % 6 == 1 && sparkle(x, y, 19)) c = static_cast<uint8_t>(kGlint + 2);
            }
            // The headland, and the tower on it, narrowing upwards.
            if (x < 150 && y >= headland(x)) c = kBlack;
            const int half = 9 - (104 - y) / 18;
            if (y >= kLampY + 8 && y < 110 && std::abs(x - kTowerX) <= half) c = kBlack;
            if (y >= kLampY + 5 && y < kLampY + 8 && std::abs(x - kTowerX) <= 11) c = kBlack;
            if (y >= kLampY - 6 && y < kLampY + 5 && std::abs(x - kTowerX) <= 5)
                c = std::abs(x - kTowerX) <= 3 && y > kLampY - 5 ? static_cast<uint8_t>(kSun + 1)
                                                                 : kBlack;
            if (y >= kLampY - 14 && y < kLampY - 6 && std::abs(x - kTowerX) <= (y - kLampY + 14))
                c = kBlack;
            p.pixels[size_t{320} * y + x] = c;
        }
    }
    // Gulls: shallow Vs, colour 0 against the sky.
    constexpr struct {
        int x, y, span;
    } kGulls[] = {{120, 40, 6}, {140, 30, 4}, {98, 58, 5}, {262, 26, 5}, {286, 44, 3}};
    for (const auto& g : kGulls) {
        for (int i = -g.span; i <= g.span; ++i) {
            const int y = g.y - (g.span - std::abs(i)) / 2;
            p.pixels[size_t{320} * y + g.x + i] = kBlack;
        }
    }
    return p;
}

// A ringed planet and its moon over a chequered plain running to the horizon:
// lit from the upper left, the ring behind the planet above it and in front below.
GalleryPicture planet() {
    GalleryPicture p = blank("quadro2.pcx", 320, 200, kBlack);
    constexpr int kHorizon = 112, kCx = 168, kCy = 54, kR = 40;
    constexpr int kMoonX = 52, kMoonY = 30, kMoonR = 11;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            uint8_t c;
            if (y < kHorizon) {
                c = shade(kSpace, kSpaceCount, y, kHorizon - 1, x, y);
                if (sparkle(x, y, 90)) c = static_cast<uint8_t>(kGrey + 6 + (x + y) % 7);
                // Far hills along the horizon.
                if (y > kHorizon - 4 - triangle(x, 23) / 3 - triangle(x + 9, 37) / 4)
                    c = static_cast<uint8_t>(kSpace);
            } else {
                // The plain in perspective: row y lies at distance 1920 / (y - horizon + 1).
                const int z = 1920 / (y - kHorizon + 1);
                const int u = (x - 160) * z / 64 + 4096;
                const bool dark = ((u >> 4) + (z >> 3)) % 2 != 0;
                c = shade(dark ? kTileB : kTileA, kTileCount, y - kHorizon, 200 - kHorizon, x, y);
            }
            // The planet: lit surface with bands of cloud.
            const int dx = x - kCx, dy = y - kCy;
            const int X = dx * kAcross, Y = dy * kDown, R = kR * kAcross;
            const int64_t inside = int64_t{R} * R - int64_t{X} * X - int64_t{Y} * Y;
            // The ring: flat, seen from just above, 1.4 to 2 radii across.
            const int ring = isqrt(int64_t{X} * X + int64_t{Y * 4} * (Y * 4)) / kAcross;
            const bool on_ring = ring >= kR * 14 / 10 && ring < kR * 2 && (ring / 3) % 4 != 3;
            if (on_ring && dy < 0) c = static_cast<uint8_t>(kRing + (ring / 4) % kRingCount);
            if (inside > 0) {
                const int Z = isqrt(inside);
                const int light = (-X * 5 - Y * 6 + Z * 8) * 16 / (R * 11);
                const int band = ((dy + 60) * 3 / 8 + triangle(dx + 40, 11) / 6) % 3;
                c = static_cast<uint8_t>(
                    kPlanet + std::clamp(light * 2 - band - 4 + (x + y) % 2, 0, kPlanetCount - 1));
            }
            if (on_ring && dy >= 0) c = static_cast<uint8_t>(kRing + (ring / 4) % kRingCount);
            // The moon, grey, lit from the same side.
            const int md = round_distance(x - kMoonX, y - kMoonY);
            if (md < kMoonR) {
                const int lit = kGreyCount - 1 - (md + (x - kMoonX) + (y - kMoonY)) / 2;
                c = static_cast<uint8_t>(kGrey + std::clamp(lit, 2, kGreyCount - 1));
            }
            p.pixels[size_t{320} * y + x] = c;
        }
    }
    return p;
}

// Under the sea: sunlight falling in shafts through the water, weed swaying on
// a sandy floor, rocks and rising bubbles (round, as on the monitor).
GalleryPicture seabed() {
    GalleryPicture p = blank("mare.pcx", 320, 200, kBlack);
    const auto floor_at = [](int x) { return 150 + triangle(x, 40) / 5 + triangle(x * 3, 13) / 4; };
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            int t = y * 16;
            // Shafts of light slanting down from the surface, fading with depth.
            if ((x + y / 2) % 70 < 18 && y < 150) t -= 70 * (150 - y) / 150;
            uint8_t c = shade(kWater, kWaterCount, t, 200 * 16, x, y);
            // The surface seen from below: bright ripples along the top.
            if (y < 10 - triangle(x, 12) / 3) c = static_cast<uint8_t>(kWater + (y + x) % 2);
            const int ground = floor_at(x);
            if (y >= ground) {
                c = shade(kSand, kSandCount, y - ground, 200 - 150, x, y);
                if (sparkle(x, y, 23)) c = static_cast<uint8_t>(kSand + kSandCount - 1);
            }
            p.pixels[size_t{320} * y + x] = c;
        }
    }
    // Rocks: round boulders lit from above.
    constexpr struct {
        int x, y, r;
    } kRocks[] = {{70, 160, 18}, {96, 166, 11}, {236, 162, 22}, {268, 168, 12}};
    for (const auto& r : kRocks) {
        for (int y = r.y - r.r; y <= r.y + r.r; ++y) {
            for (int x = r.x - r.r; x <= r.x + r.r; ++x) {
                const int d = round_distance(x - r.x, y - r.y);
                if (d >= r.r || y < 0 || y >= 200 || x < 0 || x >= 320) continue;
                const int lit = (y - r.y + r.r) * (kRockCount - 1) / (2 * r.r) + d / 8;
                p.pixels[size_t{320} * y + x] =
                    static_cast<uint8_t>(kRock + std::clamp(lit, 0, kRockCount - 1));
            }
        }
    }
    // Weed: strands that sway as they rise, darker at the edge.
    constexpr struct {
        int x, height, phase;
    } kWeeds[] = {{30, 70, 0},  {44, 52, 5},  {120, 84, 9},  {134, 60, 2},
                  {186, 74, 7}, {200, 96, 4}, {214, 58, 11}, {298, 80, 6}};
    for (const auto& w : kWeeds) {
        const int base = floor_at(w.x) + 2;
        for (int y = base - w.height; y < base; ++y) {
            const int sway = triangle(y + w.phase * 4, 14) / 2 - 3;
            const int width = 1 + (y - (base - w.height)) * 3 / w.height;
            for (int i = -width; i <= width; ++i) {
                const int x = w.x + sway + i;
                if (x < 0 || x >= 320) continue;
                const int tone =
                    (std::abs(i) == width ? 0 : 3) + (y - base + w.height) * 4 / w.height;
                p.pixels[size_t{320} * y + x] =
                    static_cast<uint8_t>(kWeed + std::min(tone, kWeedCount - 1));
            }
        }
    }
    // Bubbles: thin round rings with a highlight, smaller as they rise.
    constexpr struct {
        int x, y, r;
    } kBubbles[] = {{150, 130, 5}, {156, 110, 4}, {148, 92, 3}, {154, 76, 3},
                    {151, 60, 2},  {246, 120, 4}, {240, 98, 3}, {245, 80, 2}};
    for (const auto& b : kBubbles) {
        for (int y = b.y - b.r - 1; y <= b.y + b.r + 1; ++y) {
            for (int x = b.x - b.r - 1; x <= b.x + b.r + 1; ++x) {
                if (x < 0 || x >= 320 || y < 0 || y >= 200) continue;
                const int d = round_distance(x - b.x, y - b.y);
                uint8_t& c = p.pixels[size_t{320} * y + x];
                if (d == b.r - 1 || (d < b.r && b.r <= 2)) c = static_cast<uint8_t>(kGlint);
                if (d < b.r - 1 && x - b.x == -b.r / 2 && y - b.y == -b.r / 2)
                    c = static_cast<uint8_t>(kGlint + 2);
            }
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
            if (edge < 6) c = edge == 2 ? static_cast<uint8_t>(kGrey + 9) : kGold;
            if (y >= 186 && y < 194 && x >= 120 && x < 200)
                c = static_cast<uint8_t>(kSun + 6 + (x - 120) % 4);
            p.pixels[size_t{320} * y + x] = c;
        }
    }
    return p;
}

// A clownfish facing right, 23 × 15 (an odd width) on transparent colour 250:
// orange with two white bands edged in black, a tail, fins and an eye.
GalleryPicture fish() {
    GalleryPicture p = blank("pesce.pcx", 23, 15, kGalleryFishKey);
    for (int y = 0; y < 15; ++y) {
        for (int x = 0; x < 23; ++x) {
            const int dx = x - 13, dy = y - 7;
            uint8_t& c = p.pixels[size_t{23} * y + x];
            const bool body = dx * dx * 36 + dy * dy * 100 <= 9 * 9 * 36 && std::abs(dy) <= 5;
            if (body) {
                c = static_cast<uint8_t>(kFish + std::clamp(4 - dy / 2 + (dy > 2 ? 2 : 0), 0, 7));
                const int band = std::min(std::abs(x - 9), std::abs(x - 16));
                if (band <= 1) c = static_cast<uint8_t>(kFish + 8);  // white
                if (band == 2) c = kBlack;
            }
            if (x < 6 && std::abs(dy) <= 6 - x && std::abs(dy) >= (x < 2 ? 0 : 1))
                c = static_cast<uint8_t>(kFish + 9 + x % 3);  // the tail
            if (y <= 2 && x >= 10 && x <= 15 && y >= (15 - x) / 2)
                c = static_cast<uint8_t>(kFish + 10);
            if (x == 19 && y == 6) c = kGalleryWhite;
            if (x == 20 && y == 6) c = kBlack;
        }
    }
    return p;
}

// A stone of the sunken wall, 16 × 16, opaque: two courses of bricks, weathered.
GalleryPicture brick() {
    GalleryPicture p = blank("mattone.pcx", 16, 16, kBrick);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool mortar = y % 8 == 7 || (x + (y / 8) * 8) % 16 == 15;
            p.pixels[size_t{16} * y + x] =
                static_cast<uint8_t>(mortar ? kSand + 8 : kBrick + 1 + (x * 3 + y * 5) % 7);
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

// Colours the engine's star, snow and rain fields draw in.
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

}  // namespace

std::array<uint8_t, 768> gallery_palette() {
    std::array<uint8_t, 768> pal{};
    ramp(pal, kDusk, 18, {14, 10, 56}, {120, 40, 120});
    ramp(pal, kDusk + 18, kDuskCount - 18, {140, 46, 118}, {255, 160, 70});
    ramp(pal, kSun, kSunCount, {255, 250, 210}, {230, 70, 30});
    ramp(pal, kGlint, 3, {170, 230, 255}, {255, 255, 255});
    ramp(pal, kSea, kSeaCount, {190, 90, 110}, {12, 14, 48});
    ramp(pal, kSand, kSandCount, {220, 200, 140}, {90, 80, 60});
    ramp(pal, kWater, kWaterCount, {110, 210, 235}, {4, 22, 66});
    ramp(pal, kPlanet, kPlanetCount, {40, 20, 16}, {255, 214, 150});
    ramp(pal, kRing, kRingCount, {150, 130, 110}, {240, 220, 190});
    ramp(pal, kTileA, kTileCount, {10, 16, 60}, {40, 90, 210});
    ramp(pal, kTileB, kTileCount, {30, 8, 40}, {170, 40, 150});
    ramp(pal, kSpace, kSpaceCount, {0, 0, 8}, {60, 24, 90});
    ramp(pal, kWeed, kWeedCount, {10, 60, 30}, {90, 190, 70});
    ramp(pal, kRock, kRockCount, {140, 140, 130}, {40, 44, 50});
    ramp(pal, kGrey, kGreyCount, {30, 30, 36}, {240, 240, 245});
    ramp(pal, kFish, 8, {255, 170, 60}, {200, 70, 10});
    entry(pal, kFish + 8, {255, 255, 250});
    ramp(pal, kFish + 9, 3, {230, 90, 20}, {170, 50, 10});
    ramp(pal, kBrick, 8, {90, 60, 50}, {150, 100, 70});
    entry(pal, kGold, {220, 180, 60});
    entry(pal, kGalleryArrowBody, {250, 250, 250});
    entry(pal, kGalleryFishKey, {255, 0, 255});
    entry(pal, 254, {40, 40, 60});
    entry(pal, kGalleryWhite, {255, 255, 255});
    for (const Particle& p : kParticleColours) entry(pal, p.index, p.c);
    return pal;
}

std::vector<GalleryPicture> gallery_pictures() {
    return {sunset(), planet(), seabed(), frame(), fish(), brick(), arrow()};
}

bool gallery_reserved_colour(uint8_t c) {
    for (const Particle& p : kParticleColours) {
        if (p.index == c) return true;
    }
    return false;
}

}  // namespace picture

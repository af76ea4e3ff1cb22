/*
 * Paints a fixed sunset scene as palette indices and builds the palette that gives those indices
 * their colours. make_wave_picture runs the drawing steps on one Canvas from back to front, and
 * each step overwrites what it covers, so their order decides what hides what. The drawing code
 * and make_palette share nothing but the index ranges below, which must therefore stay apart from
 * each other. Within a range a shade is picked by integer interpolation over the distance drawn,
 * while shapes and irregularities come from sine, isqrt and hash.
 */
#include "tools/picture/wave_picture.h"

#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace picture {

namespace {

constexpr int kW = IndexedPicture::kWidth;
constexpr int kH = IndexedPicture::kHeight;

// Scene layout.
constexpr int kHorizon = 128;  // the row of the bright horizon line
constexpr int kSunX = 160;
constexpr int kSunY = 116;  // centre of the sun, below the title
// The full disc would reach down to row 162; draw_sun stops above the horizon, so the sun looks
// half set.
constexpr int kSunR = 46;
constexpr int kTitleTop = 10;

// Palette layout. Each range is one ramp, so a gradient in the picture is a
// run of neighbouring indices.
constexpr uint8_t kBlack = 0;
constexpr uint8_t kOutline = 1;
constexpr uint8_t kShadow = 2;
constexpr uint8_t kStarFirst = 3;  // 3..7, brightest first
constexpr uint8_t kStarCount = 5;
constexpr uint8_t kHorizonLine = 8;
constexpr uint8_t kSkyFirst = 16;  // 16..95, top of the sky first
constexpr uint8_t kSkyCount = 80;
constexpr uint8_t kSunFirst = 96;  // 96..127, top of the sun first
constexpr uint8_t kSunCount = 32;
constexpr uint8_t kNearHillFirst = 128;  // 128..135, ridge first
constexpr uint8_t kFarHillFirst = 136;   // 136..143, ridge first
constexpr uint8_t kHillCount = 8;
constexpr uint8_t kSeaFirst = 144;  // 144..191, horizon first
constexpr uint8_t kSeaCount = 48;
constexpr uint8_t kCrestFirst = 192;  // 192..207, horizon first
constexpr uint8_t kCrestCount = 16;
constexpr uint8_t kGlintFirst = 208;  // 208..223: the sun's reflection, horizon first
constexpr uint8_t kGlintCount = 16;
// This range ends at 224 + 32 - 1 = 255, the highest index a byte holds. From 16 up the ranges
// touch, so one can grow only by taking entries from another; 9..15 are free.
constexpr uint8_t kChromeFirst = 224;  // 224..255: the title's fill, top first
constexpr uint8_t kChromeCount = 32;

struct Rgb {
    uint8_t r, g, b;
};

struct Stop {
    int at;  // 0..1000 along the ramp
    Rgb c;
};

// Fills `count` entries from `first` by linear steps between the stops, which
// must start at 0, end at 1000 and rise.
void ramp(std::array<uint8_t, 768>& pal, int first, int count, std::initializer_list<Stop> stops) {
    for (int i = 0; i < count; ++i) {
        // Puts the first and last entries exactly on the outer stops. A count of 1 takes the first
        // stop, which also avoids dividing by zero. With five entries, i = 1 gives 250.
        const int at = count == 1 ? 0 : i * 1000 / (count - 1);
        // Finds the pair of stops around `at`. The lo + 2 test keeps hi inside the list, so at
        // least two stops are needed, and at = 1000 stays in the last pair.
        const Stop* lo = stops.begin();
        while (lo + 2 < stops.end() && (lo + 1)->at < at) ++lo;
        const Stop* hi = lo + 1;
        const int span = hi->at - lo->at;
        const int t = at - lo->at;
        // Weighted mean, rounded to nearest by adding span / 2. For the second star shade, red is
        // (255 × 750 + 110 × 250 + 500) / 1000 = 219. Since 0 <= t <= span, the result lies
        // between the two stops and fits a byte.
        const auto mix = [&](int a, int b) { return (a * (span - t) + b * t + span / 2) / span; };
        uint8_t* e = &pal[static_cast<size_t>(first + i) * 3];
        e[0] = static_cast<uint8_t>(mix(lo->c.r, hi->c.r));
        e[1] = static_cast<uint8_t>(mix(lo->c.g, hi->c.g));
        e[2] = static_cast<uint8_t>(mix(lo->c.b, hi->c.b));
    }
}

void set_entry(std::array<uint8_t, 768>& pal, int index, Rgb c) {
    pal[static_cast<size_t>(index) * 3] = c.r;
    pal[static_cast<size_t>(index) * 3 + 1] = c.g;
    pal[static_cast<size_t>(index) * 3 + 2] = c.b;
}

std::array<uint8_t, 768> make_palette() {
    std::array<uint8_t, 768> pal{};  // entry 0 and the unused entries stay black
    set_entry(pal, kOutline, {10, 4, 26});
    set_entry(pal, kShadow, {34, 8, 52});
    ramp(pal, kStarFirst, kStarCount, {{0, {255, 255, 255}}, {1000, {110, 100, 170}}});
    set_entry(pal, kHorizonLine, {255, 214, 150});
    ramp(pal, kSkyFirst, kSkyCount,
         {{0, {4, 2, 20}},
          {300, {28, 12, 70}},
          {580, {96, 26, 118}},
          {800, {206, 60, 116}},
          {1000, {255, 156, 76}}});
    ramp(pal, kSunFirst, kSunCount,
         {{0, {255, 246, 140}}, {450, {255, 186, 70}}, {1000, {255, 56, 120}}});
    ramp(pal, kNearHillFirst, kHillCount, {{0, {70, 22, 86}}, {1000, {18, 6, 36}}});
    ramp(pal, kFarHillFirst, kHillCount, {{0, {150, 52, 122}}, {1000, {92, 30, 100}}});
    ramp(pal, kSeaFirst, kSeaCount, {{0, {122, 40, 108}}, {350, {52, 20, 86}}, {1000, {4, 6, 32}}});
    ramp(pal, kCrestFirst, kCrestCount, {{0, {236, 150, 176}}, {1000, {64, 96, 170}}});
    ramp(pal, kGlintFirst, kGlintCount, {{0, {255, 236, 150}}, {1000, {214, 60, 112}}});
    // The title's fill is two separate ramps of 16 entries, so it breaks sharply from dark blue at
    // 239 to dark purple at 240 instead of blending.
    ramp(pal, kChromeFirst, kChromeCount / 2,
         {{0, {255, 255, 255}}, {400, {150, 214, 255}}, {1000, {24, 52, 150}}});
    ramp(
        pal, kChromeFirst + kChromeCount / 2, kChromeCount / 2,
        {{0, {60, 10, 62}}, {330, {210, 44, 120}}, {700, {255, 150, 70}}, {1000, {255, 246, 186}}});
    return pal;
}

// sin(x) by a Taylor polynomial after folding x into [-pi/2, pi/2]. Only plain
// arithmetic, so the result does not depend on the C library.
double sine(double x) {
    constexpr double kPi = 3.14159265358979323846;
    double turns = x / (2 * kPi);
    // The cast truncates toward zero, so a negative quotient that is not whole needs one less. For
    // x = -1, turns is about -0.159, whole becomes -1 and x moves to about 5.283.
    long whole = static_cast<long>(turns);
    if (turns < 0 && turns != static_cast<double>(whole)) --whole;  // floor
    x -= static_cast<double>(whole) * 2 * kPi;                      // now 0 <= x < 2 pi
    if (x > kPi) x -= 2 * kPi;                                      // -pi < x <= pi
    // sin(pi - x) equals sin(x), so the outer quarters are mirrored inward, where few terms are
    // enough.
    if (x > kPi / 2) x = kPi - x;
    if (x < -kPi / 2) x = -kPi - x;
    const double x2 = x * x;
    double term = x, sum = x;
    for (int n = 1; n <= 6; ++n) {
        // Each term comes from the one before: n = 1 gives -x^3/6, n = 2 gives x^5/120, and the
        // last is in x^13. At pi/2 the first term left out is below 1e-9.
        term *= -x2 / ((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

// Scatters a position over 32 bits, with the same result for the same x and y. The products
// overflow on purpose, which is defined only for unsigned types, hence the casts.
uint32_t hash(int x, int y) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Largest r with r × r <= v, or 0 for a negative v. It counts up from 0, so the cost grows with
// the root; the sky's far corner, 160 columns and 116 rows from the sun, gives 197.
int isqrt(int v) {
    int r = 0;
    while ((r + 1) * (r + 1) <= v) ++r;
    return r;
}

int clamp(int v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

class Canvas {
public:
    Canvas() : px_(static_cast<size_t>(kW) * kH, kBlack) {}
    bool inside(int x, int y) const { return x >= 0 && x < kW && y >= 0 && y < kH; }
    // Drops points outside the picture, so callers may draw over the edges, as the arms of a star
    // in column 0 do.
    void set(int x, int y, uint8_t c) {
        if (inside(x, y)) px_[static_cast<size_t>(y) * kW + x] = c;
    }
    // Gives the pixels away, so this must be the last use of the canvas: set() checks against kW
    // and kH, not against the vector's size.
    std::vector<uint8_t> take() { return std::move(px_); }

private:
    std::vector<uint8_t> px_;
};

// Valid for rows 0..127: row 0 gives 16 and row 127 gives 16 + 79 = 95, the two ends of the ramp.
int sky_index(int y) {
    return kSkyFirst + y * (kSkyCount - 1) / (kHorizon - 1);
}

void draw_sky(Canvas& c) {
    for (int y = 0; y < kHorizon; ++y) {
        for (int x = 0; x < kW; ++x) {
            // A glow round the sun: the sky ramp moved towards its warm end.
            const int dx = x - kSunX, dy = y - kSunY;
            const int d = isqrt(dx * dx + dy * dy);
            constexpr int kGlow = 44;
            int lift = 0;
            if (d < kSunR + kGlow) {
                const int t = kSunR + kGlow - d;  // 1..kGlow at the rim
                // Falls off with the square of the distance: 22 steps at the sun's rim, where t is
                // 44, 5 steps halfway out at t = 22, and 0 at the outer edge. Inside the disc it
                // exceeds 22, so the sum needs the clamp below.
                lift = 22 * t * t / (kGlow * kGlow);
            }
            c.set(x, y,
                  static_cast<uint8_t>(
                      clamp(sky_index(y) + lift, kSkyFirst, kSkyFirst + kSkyCount - 1)));
        }
    }
}

void draw_stars(Canvas& c) {
    for (int y = 1; y < 78; ++y) {
        for (int x = 0; x < kW; ++x) {
            const uint32_t h = hash(x, y);
            // Keeps about 5 positions in 1000. The later choices use higher bits of the same hash,
            // so that they depend little on this test.
            if (h % 1000 >= 5) continue;
            // Fewer and fainter stars lower down, where the sky brightens.
            const int fade = y * kStarCount / 78;
            // fade runs from 0 to 4 down the rows, and a level past the last shade is dropped. At
            // row 40 fade is 2, so draws 0..2 become levels 2..4 and draws 3 and 4 give no star.
            const int level = static_cast<int>((h >> 12) % kStarCount) + fade;
            if (level >= kStarCount) continue;
            c.set(x, y, static_cast<uint8_t>(kStarFirst + level));
            // Level 0 or 1 needs a fade of at most 1, so these crosses appear only down to row 31.
            if ((h >> 20) % 5 == 0 && level <= 1) {  // a bright one twinkles
                const auto arm = static_cast<uint8_t>(kStarFirst + kStarCount - 2);
                c.set(x - 1, y, arm);
                c.set(x + 1, y, arm);
                c.set(x, y - 1, arm);
                c.set(x, y + 1, arm);
            }
        }
    }
}

// The gaps cut across the lower sun (picture rows), wider towards the horizon.
bool sun_gap(int y) {
    struct Gap {
        int top, rows;
    };
    constexpr Gap kGaps[] = {{97, 1}, {103, 2}, {109, 3}, {115, 3}, {121, 4}};
    for (const Gap& g : kGaps)
        if (y >= g.top && y < g.top + g.rows) return true;
    return false;
}

void draw_sun(Canvas& c) {
    const int top = kSunY - kSunR;
    for (int y = top; y < kHorizon; ++y) {
        // A skipped row keeps the sky drawn earlier. Within the disc that is index 95: row 97
        // starts at 76 and gains at least 22, which the clamp cuts to 95.
        if (sun_gap(y)) continue;
        const int dy = y - kSunY;
        // Half the chord at this row: 0 at the top, so a single pixel, 46 at the centre and 44 at
        // row 127.
        const int half = isqrt(kSunR * kSunR - dy * dy);
        const auto colour =
            static_cast<uint8_t>(kSunFirst + (y - top) * (kSunCount - 1) / (kHorizon - 1 - top));
        for (int x = kSunX - half; x <= kSunX + half; ++x) c.set(x, y, colour);
    }
}

// A range of hills standing on the horizon; `height(x)` is the ridge's height.
template <typename Height>
void draw_hills(Canvas& c, uint8_t first, int max_height, Height height) {
    for (int x = 0; x < kW; ++x) {
        const int h = height(x);
        for (int k = 0; k < h; ++k) {
            const int y = kHorizon - h + k;
            // The shade depends on the depth below the ridge, not on the screen row. Heights must
            // stay within max_height to keep the index in its ramp: with 20, the deepest k = 19
            // gives 19 × 7 / 20 = 6.
            c.set(x, y, static_cast<uint8_t>(first + k * (kHillCount - 1) / max_height));
        }
    }
}

// Draws the far range first so that the near one covers it.
void draw_hills(Canvas& c) {
    constexpr int kFarMax = 20;
    draw_hills(c, kFarHillFirst, kFarMax, [](int x) {
        const double h =
            7 + 4 * sine(x * 0.041 + 1.3) + 3 * sine(x * 0.113 + 0.4) + 1.5 * sine(x * 0.29 + 2.0);
        // Lifts the far hills towards the picture's sides: nothing within 30 columns of the sun's
        // centre, up to 130 × 0.05 = 6.5 rows at column 0. The waves alone can dip below 0, hence
        // the clamp on the result.
        const int edge = clamp((x < kSunX ? kSunX - x : x - kSunX) - 30, 0, 130);
        return clamp(static_cast<int>(h + edge * 0.05), 0, kFarMax);
    });
    constexpr int kNearMax = 40;
    draw_hills(c, kNearHillFirst, kNearMax, [](int x) {
        const int off = x < kSunX ? kSunX - x : x - kSunX;
        // Grows from 0 at 72 columns off the centre to 1 at column 0. Columns 88..232 stay free of
        // near hills, which leaves the sun, 114..206 at its widest, uncovered by them.
        const double rise = (off - 72) / 88.0;
        if (rise <= 0) return 0;
        const double h = 30 * rise + 5 * sine(x * 0.083 + 0.9) + 3 * sine(x * 0.21 + 1.7);
        return clamp(static_cast<int>(h), 0, kNearMax);
    });
}

void draw_sea(Canvas& c) {
    for (int x = 0; x < kW; ++x) c.set(x, kHorizon, kHorizonLine);
    const int depth_max = kH - 1 - kHorizon;
    // No band is negative, so the first sea row starts a crest. The band is 100 at d = 1 and
    // changes on every row down to d = 20, while band 7 lasts nine rows, d = 59..67.
    int last_band = -1;
    int crest_rows = 0;
    for (int y = kHorizon + 1; y < kH; ++y) {
        const int d = y - kHorizon;  // 1 at the horizon
        const auto base =
            static_cast<uint8_t>(kSeaFirst + (d - 1) * (kSeaCount - 1) / (depth_max - 1));
        for (int x = 0; x < kW; ++x) c.set(x, y, base);

        // Crests of the swell: one row each time the distance passes a band, so
        // they crowd together towards the horizon.
        const int band = 3000 / (d + 4) / 6;
        // Nearer crests are two rows thick.
        if (band != last_band) crest_rows = d > 40 ? 2 : 1;
        last_band = band;
        if (crest_rows > 0) {
            --crest_rows;
            const auto colour =
                static_cast<uint8_t>(kCrestFirst + (d - 1) * (kCrestCount - 1) / (depth_max - 1));
            // Dashes lengthen towards the viewer: a cycle takes about 8 pixels at d = 1 and about
            // 57 at d = 71.
            const double freq = 0.9 * 10.0 / (d + 10);
            // An offset of 0 to 6.27, almost a full turn, taken from the band so that both rows of
            // a thick crest share it while different crests do not line up.
            const double phase = (hash(band, 7) % 628) / 100.0;
            // Shorter dashes in the distance.
            const double cut = 0.3 + 0.5 * (depth_max - d) / depth_max;
            for (int x = 0; x < kW; ++x)
                if (sine(x * freq + phase) > cut) c.set(x, y, colour);
        }

        // The sun's reflection: broken streaks under it, spreading towards us.
        const double spread = kSunR * (0.45 + 0.55 * d / depth_max);
        const double row = 0.55 + 0.45 * sine(d * 1.9 + 0.5);
        // Leaves some rows without reflection. This is the last step for a row, so continue skips
        // nothing else.
        if (sine(d * 0.77) < -0.55) continue;
        const int half = static_cast<int>(spread * row);
        const auto glint =
            static_cast<uint8_t>(kGlintFirst + (d - 1) * (kGlintCount - 1) / (depth_max - 1));
        // The sine exceeds -0.5 for two thirds of its cycle, so about a third of each streak stays
        // open; the d term shifts the holes from row to row.
        for (int x = kSunX - half; x <= kSunX + half; ++x)
            if (sine(x * 0.31 + d * 2.3) > -0.5) c.set(x, y, glint);
    }
}

// The title's letters, 8×10 cells with strokes two cells thick; '#' is ink.
constexpr int kGlyphW = 8, kGlyphH = 10;
struct Glyph {
    char ch;
    std::string_view rows[kGlyphH];
};
constexpr Glyph kFont[] = {
    {'W',
     {"##....##", "##....##", "##....##", "##....##", "##.##.##",  //
      "##.##.##", "##.##.##", "########", "###..###", "##....##"}},
    {'A',
     {"..####..", ".######.", "###..###", "##....##", "##....##",  //
      "########", "########", "##....##", "##....##", "##....##"}},
    {'V',
     {"##....##", "##....##", "##....##", "##....##", "##....##",  //
      "###..###", ".##..##.", ".######.", "..####..", "...##..."}},
    {'E',
     {"########", "########", "##......", "##......", "#######.",  //
      "#######.", "##......", "##......", "########", "########"}},
    {'D',
     {"######..", "#######.", "##...###", "##....##", "##....##",  //
      "##....##", "##....##", "##...###", "#######.", "######.."}},
    {'M',
     {"##....##", "###..###", "########", "##.##.##", "##.##.##",  //
      "##....##", "##....##", "##....##", "##....##", "##....##"}},
    {'O',
     {"..####..", ".######.", "###..###", "##....##", "##....##",  //
      "##....##", "##....##", "###..###", ".######.", "..####.."}},
};
constexpr int kScaleX = 4, kScaleY = 4;
constexpr int kLetterGap = 1, kWordGap = 2;  // in cells

// Returns null for a character without a glyph; draw_title treats that as a word gap, which is how
// the space works.
const Glyph* find_glyph(char ch) {
    for (const Glyph& g : kFont)
        if (g.ch == ch) return &g;
    return nullptr;
}

void draw_title(Canvas& c, std::string_view text) {
    // Lay the letters out in font cells, then scale and lean them.
    int cells = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // A gap is added after each character but the last, so a space counts one less here to
        // match cell_x below. "WAVE DEMO" takes 8 × 8 + 1 + 8 = 73 cells.
        cells += find_glyph(text[i]) ? kGlyphW : kWordGap - kLetterGap;
        if (i + 1 < text.size()) cells += kLetterGap;
    }
    constexpr int kLean = 4;  // rows per pixel of lean to the right
    const int height = kGlyphH * kScaleY;
    const int width = cells * kScaleX + height / kLean;
    constexpr int kShadowOff = 4;
    // Centres the title together with its lean and shadow: the width is 73 × 4 + 10 = 302, so left
    // is (320 - 302 - 4) / 2 = 7.
    const int left = (kW - width - kShadowOff) / 2;

    // The letters go into a mask first, because the outline, shadow and lit edge of a pixel depend
    // on neighbours that may belong to a later letter.
    std::vector<uint8_t> ink(static_cast<size_t>(kW) * kH, 0);
    const auto inked = [&](int x, int y) {
        return x >= 0 && x < kW && y >= 0 && y < kH && ink[static_cast<size_t>(y) * kW + x];
    };
    int cell_x = 0;
    for (char ch : text) {
        const Glyph* g = find_glyph(ch);
        if (!g) {
            cell_x += kWordGap;
            continue;
        }
        for (int gy = 0; gy < kGlyphH; ++gy)
            for (int gx = 0; gx < kGlyphW; ++gx) {
                if (g->rows[gy][gx] != '#') continue;
                for (int sy = 0; sy < kScaleY; ++sy) {
                    const int y = kTitleTop + gy * kScaleY + sy;
                    // Shifts upper rows further right: 39 / 4 = 9 pixels at the top row, 0 at the
                    // bottom four.
                    const int lean = (height - 1 - (y - kTitleTop)) / kLean;
                    for (int sx = 0; sx < kScaleX; ++sx) {
                        const int x = left + (cell_x + gx) * kScaleX + sx + lean;
                        if (c.inside(x, y)) ink[static_cast<size_t>(y) * kW + x] = 1;
                    }
                }
            }
        cell_x += kGlyphW + kLetterGap;
    }

    const auto near_ink = [&](int x, int y, int r) {
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                if (inked(x + dx, y + dy)) return true;
        return false;
    };
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // The order of these tests layers the title: fill over outline, outline over shadow.
            // Pixels that pass none keep the scene behind.
            if (inked(x, y)) {
                const int r = y - kTitleTop;  // 0..height-1
                const int halfh = height / 2;
                // Each half spans its 16 shades over 20 rows: r = 0..19 gives 224..239 and r =
                // 20..39 gives 240..255.
                int colour = r < halfh
                                 ? kChromeFirst + r * (kChromeCount / 2 - 1) / (halfh - 1)
                                 : kChromeFirst + kChromeCount / 2 +
                                       (r - halfh) * (kChromeCount / 2 - 1) / (height - halfh - 1);
                if (!inked(x, y - 1)) colour = kChromeFirst;  // lit top edge
                c.set(x, y, static_cast<uint8_t>(colour));
            } else if (near_ink(x, y, 1)) {
                c.set(x, y, kOutline);
            } else if (near_ink(x - kShadowOff, y - kShadowOff, 1)) {
                c.set(x, y, kShadow);
            }
        }
}

}  // namespace

IndexedPicture make_wave_picture() {
    Canvas c;
    // Sky and sea together write every pixel, rows 0..127 and 128..199. The sun must follow the
    // stars, which reach row 77 while its top is row 70, and the hills must follow the sun to
    // stand before it.
    draw_sky(c);
    draw_stars(c);
    draw_sun(c);
    draw_hills(c);
    draw_sea(c);
    draw_title(c, "WAVE DEMO");

    IndexedPicture p;
    p.pixels = c.take();
    p.palette = make_palette();
    return p;
}

}  // namespace picture

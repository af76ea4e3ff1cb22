#include "gfx/effects/particles.h"

#include "gfx/video/video.h"

namespace gfx {

namespace {

constexpr int kRecords = 900;

struct Kind {
    int16_t vel, color;
};
constexpr Kind kStarKinds[] = {{2, 86}, {4, 129}, {6, 215}, {0, 37}};
constexpr Kind kSnowKinds[] = {{2, 107}, {4, 73}, {6, 107}};
constexpr Kind kRainKinds[] = {{4, 53}, {10, 54}, {14, 58}};

constexpr int8_t kSnowColour = 107;

int16_t add(int16_t a, int16_t b) {
    return static_cast<int16_t>(a + b);
}

// putpixel at the 16-bit offset 320 × y + x, unless that offset lies past the
// buffer: drifting snow and rain get there, and nothing of ours lives there.
void plot(int16_t x, int16_t y, int8_t color, far_ptr<int8_t> screen) {
    const auto ux = static_cast<uint16_t>(x), uy = static_cast<uint16_t>(y);
    if (static_cast<uint16_t>(uy * 320u + ux) >= kScreenBytes) return;
    putpixel(ux, uy, color, screen);
}

int8_t low_byte(int16_t color) {
    return static_cast<int8_t>(color);
}

// Clears star_first and reports whether this call is the initialising one.
bool first_call() {
    if (star_first == 0) return false;
    star_first = 0;
    return true;
}

void set_kind(star& s, const Kind& k) {
    s.vel = k.vel;
    s.color = k.color;
}

}  // namespace

void stelle() {
    if (first_call()) {
        for (star& s : stars) {
            s.x = static_cast<int16_t>(dos::rand() % 320);
            s.y = static_cast<int16_t>(dos::rand() % 199);
            set_kind(s, kStarKinds[dos::rand() % 4]);
        }
        return;
    }
    // Each star is erased and redrawn before the next: a later star's erase can
    // take out an earlier one's new pixel.
    for (star& s : stars) {
        plot(s.x, s.y, 0, physicalscreen);
        s.x = static_cast<int16_t>(s.x - s.vel);
        if (s.x <= 0) s.x = 319;
        plot(s.x, s.y, low_byte(s.color), physicalscreen);
    }
}

void neve() {
    if (first_call()) {
        for (star& s : stars) {
            s.x = static_cast<int16_t>(dos::rand() % 320);
            s.y = static_cast<int16_t>(dos::rand() % 110 + 40);
            set_kind(s, kSnowKinds[dos::rand() % 3]);
        }
        return;
    }
    for (star& s : stars) {
        s.y = add(s.y, s.vel);
        if (s.y >= 160) s.y = 40;
        plot(s.x, s.y, kSnowColour, virtualscreen);
        s.x = add(s.x, 1);
    }
}

void pioggia() {
    if (first_call()) {
        for (int i = 0; i < kRecords; i += 3) {
            const auto x = static_cast<int16_t>(dos::rand() % 320);
            const auto y = static_cast<int16_t>(dos::rand() % 110 + 40);
            const Kind& k = kRainKinds[dos::rand() % 3];
            for (int j = 0; j < 3; ++j) {
                stars[i + j].x = x;
                stars[i + j].y = static_cast<int16_t>(y + j);
                set_kind(stars[i + j], k);
            }
        }
        return;
    }
    for (int i = 0; i < kRecords; i += 3) {
        // The group's first record speaks for all three: they share one speed
        // and keep consecutive rows.
        if (add(stars[i].y, stars[i].vel) >= 165) {
            for (int j = 0; j < 3; ++j) stars[i + j].y = static_cast<int16_t>(30 + j);
        }
        for (int j = 0; j < 3; ++j) {
            star& s = stars[i + j];
            s.y = add(s.y, s.vel);
            plot(s.x, s.y, low_byte(s.color), virtualscreen);
            s.x = add(s.x, 1);
        }
    }
}

}  // namespace gfx

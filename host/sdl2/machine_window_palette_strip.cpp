/*
 * Turns the palette history held for a snapshot into a picture, and one point of it into hover
 * text. Drawing and hovering both map a column through strip_refresh_at, so the text names the
 * refresh whose colours stand under the pointer. That function answers with absolute refresh
 * numbers; subtracting the span's first gives the index into the span.
 */
#include "host/sdl2/machine_window_palette_strip.h"

#include <cstdio>

#include <SDL.h>

namespace host {

namespace {

using L = MachineWindowLayout;

// At most the strip's width of columns, each the last refresh of its share.
pc::PaletteHistory::Span held(const pc::MachineSnapshot& shown) {
    // An empty span ends both callers early: drawing returns, and hovering gets -1 for its column.
    if (!shown.palette_history) return {};
    return shown.palette_history->span(shown.refresh);
}

}  // namespace

int64_t strip_refresh_at(int column, int width, uint64_t first, size_t held) {
    if (width <= 0 || column < 0 || column >= width || held == 0) return -1;
    if (held <= size_t(width)) {  // a column a refresh, the newest at the right edge
        // With width 300, held 100 and first 50, column 299 shows refresh 149, column 200 shows
        // 50, and column 199 gives -1.
        const int64_t from_right = width - 1 - column;
        if (from_right >= int64_t(held)) return -1;
        return int64_t(first + held - 1) - from_right;
    }
    // Several refreshes a column: column c shows the last of its share.
    const uint64_t last_of = (uint64_t(column) + 1) * held / uint64_t(width);
    // With width 100 and held 250, column 0 gets last_of 2, the span's second refresh, and column
    // 99 gets 250, its newest. Here held exceeds width, so last_of is at least 1 and the result
    // never falls before first.
    return int64_t(first + last_of - 1);
}

void draw_palette_strip(SDL_Surface* surface, const pc::MachineSnapshot& shown) {
    const L::Rect r = L::history();
    const pc::PaletteHistory::Span span = held(shown);
    if (span.shown.empty() || !surface) return;
    SDL_Surface* strip = SDL_CreateRGBSurfaceWithFormat(0, r.w, r.h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!strip) return;
    SDL_FillRect(strip, nullptr, 0xFF202020);
    SDL_LockSurface(strip);
    for (int x = 0; x < r.w; ++x) {
        const int64_t refresh = strip_refresh_at(x, r.w, span.first, span.shown.size());
        // The column keeps the grey of the fill.
        if (refresh < 0) continue;
        const pc::PaletteHistory::Registers& regs =
            span.shown[size_t(uint64_t(refresh) - span.first)];
        for (int y = 0; y < r.h && y < 256; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(strip->pixels) +
                                                    y * strip->pitch);
            const pc::DacColor c = regs[size_t(y)];
            row[x] = 0xFF000000u | uint32_t(pc::expand_6_to_8(c.r)) << 16 |
                     uint32_t(pc::expand_6_to_8(c.g)) << 8 | pc::expand_6_to_8(c.b);
        }
    }
    SDL_UnlockSurface(strip);
    SDL_Rect at{r.x, r.y, r.w, r.h};
    SDL_BlitSurface(strip, nullptr, surface, &at);
    SDL_FreeSurface(strip);
}

std::string palette_strip_hover(const L::Hit& hit, const pc::MachineSnapshot& shown) {
    const pc::PaletteHistory::Span span = held(shown);
    const int64_t refresh =
        strip_refresh_at(hit.column, L::history().w, span.first, span.shown.size());
    if (refresh < 0) return {};
    // The components are shown as stored, without the widening to 8 bits that drawing applies.
    const pc::DacColor c = span.shown[size_t(uint64_t(refresh) - span.first)][hit.index];
    char text[96];
    std::snprintf(text, sizeof text, "refresh %lld, colour %u: %u %u %u",
                  static_cast<long long>(refresh), hit.index, c.r, c.g, c.b);
    return text;
}

}  // namespace host

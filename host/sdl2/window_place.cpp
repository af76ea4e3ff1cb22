#include "host/sdl2/window_place.h"

#include <SDL.h>

namespace host {

std::vector<Rect> usable_displays() {
    std::vector<Rect> out;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect r{0, 0, 0, 0};
        if (SDL_GetDisplayUsableBounds(i, &r) != 0 && SDL_GetDisplayBounds(i, &r) != 0) continue;
        if (r.w > 0 && r.h > 0) out.push_back({r.x, r.y, r.w, r.h});
    }
    return out;
}

Rect settle_window_place(SDL_Window* window, Size size, std::optional<Point> at,
                         const std::vector<Rect>& displays, bool keep_4_3) {
    Borders frame;
    if (SDL_GetWindowBordersSize(window, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0)
        frame = {};  // no window manager, or one that does not say
    const Rect want = place_window(size, at, frame, displays, keep_4_3);
    int w = 0, h = 0, x = 0, y = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w != want.w || h != want.h) SDL_SetWindowSize(window, want.w, want.h);
    // SDL takes the frame off a position it is given, once it knows the frame.
    SDL_GetWindowPosition(window, &x, &y);
    if (x != want.x || y != want.y) SDL_SetWindowPosition(window, want.x, want.y);
    return want;
}

}  // namespace host

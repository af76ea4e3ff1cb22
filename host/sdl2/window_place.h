// Where the window goes on the desktop, with SDL: the displays' usable areas,
// and the window moved where place_window() says once the window manager has
// framed it (before that the frame's size is unknown). Positions are the
// client area's throughout, as SDL reports them and takes them back, so a
// saved place comes back to the pixel. Used by the window's thread only.
#pragma once

#include <optional>
#include <vector>

#include "host/sdl2/window_geometry.h"

struct SDL_Window;

namespace host {

// Each display's usable area (the desktop less panels and docks), the primary first.
std::vector<Rect> usable_displays();

// Resizes and moves `window` to place_window(size, at, its frame, displays,
// keep_4_3); the rectangle it now has.
Rect settle_window_place(SDL_Window* window, Size size, std::optional<Point> at,
                         const std::vector<Rect>& displays, bool keep_4_3);

}  // namespace host

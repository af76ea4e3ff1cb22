/*
 * Finds what lies under a window point, using the same rectangles the window draws by; margins,
 * labels and text panels give Nothing.
 */
#include "host/sdl2/machine_window_layout.h"

namespace host {

MachineWindowLayout::Hit MachineWindowLayout::hit(int px, int py) {
    Hit h;
    if (grid().contains(px, py)) {
        h.kind = Hit::Colour;
        // A point 45 right and 25 down in the grid is column 2, row 1: index 18.
        h.index = uint8_t((py - grid().y) / kCell * 16 + (px - grid().x) / kCell);
        return h;
    }
    if (history().contains(px, py)) {
        h.kind = Hit::History;
        h.index = uint8_t(py - history().y);
        h.column = int16_t(px - history().x);
        return h;
    }
    for (int i = 0; i < kPictures; ++i) {
        const Rect r = picture(i);
        if (!r.contains(px, py)) continue;
        h.kind = Hit::Pixel;
        h.picture = i;
        h.x = int16_t(px - r.x);
        h.y = int16_t(py - r.y);
        h.offset = uint16_t(h.y * kPictureW + h.x);
        return h;
    }
    return h;
}

}  // namespace host

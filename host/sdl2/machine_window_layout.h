// Where the inspector's window puts each thing, and what lies under a point
// of it. Pure: the window draws by it, the tests check it without a display.
//
//   +----------------+-----------------+-----------------+
//   | palette 16x16  | screen (A000)   | buffer 1        |
//   | (20 px cells)  | 320 x 200       | 320 x 200       |
//   |                +-----------------+-----------------+
//   |                | buffer 2        | buffer 3        |
//   +----------------+-----------------+-----------------+
//   | machine status | heap blocks     | last trace lines|
//   +----------------+-----------------+-----------------+
//   | the speaker    | the FM card (machine_window_sound.h)|
//   +----------------+-----------------------------------+
//   | the palette's history: x the refresh, y the register |
//   +----------------------------------------------------+
#pragma once

#include <cstdint>

#include "pc/video_frame.h"

namespace host {

struct MachineWindowLayout {
    static constexpr int kMargin = 8;
    static constexpr int kLabel = 18;  // a line of text above each picture
    static constexpr int kCell = 20;   // a palette entry's square
    static constexpr int kGrid = 16 * kCell;
    static constexpr int kPictureW = pc::kScreenWidth, kPictureH = pc::kScreenHeight;
    static constexpr int kPictures = 4;  // the screen and up to three buffers
    static constexpr int kWidth = kMargin + kGrid + 2 * (kMargin + kPictureW) + kMargin;
    static constexpr int kTextTop = kMargin + 2 * (kLabel + kPictureH + kMargin) + kLabel;
    static constexpr int kPanelsBottom = 720;
    static constexpr int kSoundH = 116;
    static constexpr int kSoundTop = kPanelsBottom;
    static constexpr int kHistoryH = 256;  // a row a register
    static constexpr int kHeight = kSoundTop + kSoundH + kLabel + kHistoryH + kMargin;

    struct Rect {
        int x, y, w, h;
        bool contains(int px, int py) const {
            return px >= x && py >= y && px < x + w && py < y + h;
        }
    };

    static constexpr Rect grid() { return {kMargin, kMargin + kLabel, kGrid, kGrid}; }
    // Picture `i`: 0 the screen, 1.. the screen-sized buffers in heap order.
    static constexpr Rect picture(int i) {
        const int column = i % 2, row = i / 2;
        return {kMargin + kGrid + kMargin + column * (kPictureW + kMargin),
                kMargin + kLabel + row * (kPictureH + kLabel + kMargin), kPictureW, kPictureH};
    }
    static constexpr Rect status() { return {kMargin, grid().y + kGrid + kMargin, kGrid, 300}; }
    // The watchpoints: the bottom of the status panel.
    static constexpr Rect watches() { return {kMargin, status().y + 190, kGrid, 110}; }
    static constexpr Rect heap() {
        return {picture(0).x, kTextTop, kPictureW, kSoundTop - kMargin - kTextTop};
    }
    static constexpr Rect trace() {
        return {picture(1).x, kTextTop, kPictureW, kSoundTop - kMargin - kTextTop};
    }
    static constexpr Rect sound() {
        return {kMargin, kSoundTop, kWidth - 2 * kMargin, kSoundH - kMargin};
    }
    // The palette's history: a column a refresh (or a few, to fit), the newest right.
    static constexpr Rect history() {
        return {kMargin, kSoundTop + kSoundH + kLabel, kWidth - 2 * kMargin, kHistoryH};
    }

    struct Hit {
        enum Kind : uint8_t { Nothing, Colour, Pixel, History } kind = Nothing;
        int picture = 0;       // Pixel: which picture
        uint16_t offset = 0;   // Pixel: y * 320 + x
        uint8_t index = 0;     // Colour, History: the register
        int16_t column = 0;    // History: the column from the strip's left
        int16_t x = 0, y = 0;  // Pixel: the point in the picture
    };
    static Hit hit(int px, int py);
};

}  // namespace host

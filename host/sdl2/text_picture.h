// The 720 × 400 text screen scaled to the window, as the frame is (frame_scaler.h):
// in the same 4:3 rectangle, through taps of the same kind. Text changes
// seldom, so the whole picture is drawn each time; the 320 × 200 frame's
// tables and its damage tracking stay as they are. No SDL here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/launch/window_options.h"
#include "host/sdl2/frame_scaler.h"
#include "pc/host.h"

namespace host {

// Taps of the text screen's columns and rows over `dest` (integer scaling's
// rows drawn as sharp: 400 rows rarely divide the window). No scan lines.
ScalerTables make_text_tables(const Rect& dest, Scaling scaling);

// Draws the screen through `tables` into 32-bit pixels at `out` (the dest
// rectangle's top-left pixel, `pitch` bytes a row); `palette` gives each of the
// first 16 colour indexes' pixel in the target's layout.
void draw_text_picture(const uint8_t* indexes, const uint32_t* palette, const ScalerTables& tables,
                       uint8_t* out, size_t pitch);

}  // namespace host

/// \defgroup mouse Mouse driver
///
/// The mouse driver, through interrupt 33h.
///
/// Each routine makes its driver calls and nothing else: the cursor, its ranges
/// and its speed live in the driver. Values go to the driver as given, and the
/// routines call it whether or not load_mouse found one.
#pragma once

#include <cstdint>

namespace gfx {
/// \addtogroup mouse
/// @{

/// Resets the driver (function 0): 1 when it answers AX = FFFFh, else 0.
int16_t load_mouse();
/// Shows the cursor (function 1).
void mouse();
/// Hides the cursor (function 2).
void nomouse();
/// Horizontal range xmin..xmax (function 7), then vertical range ymin..ymax (function 8).
void set_mouselimits(int16_t xmin, int16_t xmax, int16_t ymin, int16_t ymax);
/// Mickey-to-pixel ratio (function 0Fh): x horizontal, y vertical.
void set_mousespeed(int16_t x, int16_t y);

/// @}

}  // namespace gfx

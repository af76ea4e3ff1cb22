/// \defgroup transitions Screen transitions
///
/// The rectangle outline and the full-screen transitions.
///
/// All of them run to completion before returning; effect2 and pixelizza reseed
/// the runtime's generator from the time of day on every call.
///
/// Twelve rettangolo outlines, effect1 closing the picture, then the results of effect2 and
/// pixelizza.
/// \image html transitions.gif width=640px height=480px
///
/// effect2 and pixelizza wait for nothing, so on this machine they finish between two
/// refreshes and the recording shows only what they leave.
///
/// Recorded by `examples/effects/transitions.cpp`:
/// \include effects/transitions.cpp
#pragma once

#include "gfx/types.h"

namespace gfx {
/// \addtogroup transitions
/// @{

/// Draws the outline from (xstart, ystart) to (xend, yend) into virtualscreen,
/// then waits for a retrace and shows the whole of virtualscreen on the frame.
///
/// If either pair is reversed both are exchanged, so corners on the other
/// diagonal keep one pair reversed and draw only two sides: with just yend <
/// ystart the left and right sides, with just xend < xstart the top and bottom.
///
/// No clipping: a corner outside the frame addresses the byte its 16-bit offset
/// 320 × y + x names in virtualscreen's segment (x = −1 is the previous row's
/// column 319). Pixels whose offset is 64000 or more are dropped, so nothing
/// lands past the buffer's end.
void rettangolo(int16_t xstart, int16_t ystart, int16_t xend, int16_t yend, int8_t colore);

/// Closes the screen with 100 concentric outlines from the edge inwards, each
/// followed by a pause of `time` ms (taken as unsigned, as the runtime's delay
/// does). Leaves virtualscreen and the frame entirely colore.
void effect1(int8_t colore, int16_t time);

/// Fills the frame with colore one pixel at a time, each in a random column,
/// every column top to bottom. Returns once every column has been full and
/// then chosen once more.
void effect2(int8_t colore);

/// Dissolves the frame: paints color at random places until as many non-zero
/// pixels have been hit as the frame held at the start. A pixel hit twice
/// counts twice; zero pixels are never painted.
void pixelizza(int8_t color);

/// @}

}  // namespace gfx

/// \defgroup particles Star, snow and rain fields
///
/// Star, snow and rain fields, sharing one array of 900 particle records.
///
/// The first call of any of the three routines (while star_first is non-zero)
/// clears star_first, fills every record in its own way and returns without
/// drawing. Every later call of any of them is one animation step over the
/// records as they are, whichever routine filled them.
///
/// - stelle: stars scrolling left on the video frame, each erased and redrawn;
/// - neve: snow falling in rows 40..159 of virtualscreen, always colour 107;
/// - pioggia: rain, groups of three records drawn as vertical streaks falling in
///   virtualscreen; only each group's first record decides its restart.
///
/// Snow and rain never erase and drift one column right per call without bound,
/// so a column past 319 shows on a following row. A pixel whose 16-bit offset
/// 320 × y + x is 64000 or more lies past the buffer and is not drawn; the
/// record moves on all the same. The same holds when stelle draws records that
/// neve or pioggia filled.
///
/// stelle one step a refresh on the power-on palette; neve and pioggia over a
/// picture that the program lays again each refresh:
/// \image html stars.gif "stelle" width=640px height=480px
/// \image html snow.gif "neve" width=640px height=480px
/// \image html rain.gif "pioggia" width=640px height=480px
///
/// Recorded by `examples/effects/stars.cpp`, `snow.cpp` and `rain.cpp`:
/// \include effects/snow.cpp
#pragma once

#include <cstdint>

namespace gfx {
/// \addtogroup particles
/// @{

/// One particle: a star, a snowflake or one pixel of a raindrop.
struct star_typ {
    int16_t x;      ///< column
    int16_t y;      ///< row
    int16_t vel;    ///< pixels per call: leftwards for stars, downwards for snow and rain
    int16_t color;  ///< its low 8 bits are drawn
};
/// The engine's other name for star_typ.
typedef star_typ star;

/// The particle records that stelle, neve and pioggia share.
inline star stars[900];
/// Non-zero until the next call of stelle, neve or pioggia initialises the
/// records; set it to 1 again for a fresh start.
inline int16_t star_first = 1;

/// One step of the star field on the video frame: each star erased, moved
/// left by its speed and drawn again; the first call fills the records.
void stelle();
/// One step of the snow in rows 40..159 of virtualscreen, colour 107, never
/// erased; the first call fills the records.
void neve();
/// One step of the rain in virtualscreen, each group of three records a
/// vertical streak, never erased; the first call fills the records.
void pioggia();

/// @}

}  // namespace gfx

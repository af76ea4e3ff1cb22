/// \defgroup palette Palette registers
///
/// Single colour registers and PAL tables.
///
/// The DAC is reached only through its ports: pixel mask 3C6h, read index 3C7h,
/// write index 3C8h, data 3C9h. Every register access writes the mask FFh, then
/// the index, then makes three data transfers red, green, blue. The index goes
/// out afresh for every register, so nothing leans on the DAC stepping its index
/// by itself after a blue transfer.
///
/// Values go to the DAC as given: nothing here scales, masks or range-tests
/// them (the DAC keeps the low 6 bits of what it is sent).
///
/// The sky's registers turned by one each refresh with set_palette; the sun's centre pulsing with
/// change_pal.
/// \image html palette.gif width=640px height=480px
///
/// Recorded by `examples/effects/palette.cpp`:
/// \include effects/palette.cpp
#pragma once

#include <cstdint>

#include "gfx/types.h"

namespace gfx {
/// \addtogroup palette
/// @{

/// One register's value as the DAC takes it, 0..63 per channel. A PAL table is
/// PAL[256], entry i for register i; it has the byte layout of a palette buffer
/// but holds register values, not 8-bit channels.
struct PAL {
    int8_t r;  ///< red, 0..63
    int8_t g;  ///< green, 0..63
    int8_t b;  ///< blue, 0..63
};
/// The engine's other name for PAL.
typedef PAL TYPE_PALETTE;
static_assert(sizeof(PAL) == 3, "a PAL table is 768 bytes with no gaps");

/// Sets register `colore` (sent as its byte: -1 is register 255) to r, g, b,
/// sent unchanged: values above 63 are not limited here (the DAC keeps their
/// low 6 bits). Ports: FFh to 3C6h, the index to 3C8h, three writes to 3C9h.
void change_pal(int8_t colore, int8_t r, int8_t g, int8_t b);
/// Reads register `colore` back: red through r, green through g, blue through
/// b (the first, second and third read of 3C9h after the index went to 3C7h).
/// A value set with change_pal reads back as written (0..63).
void read_pal(int8_t colore, int8_t* r, int8_t* g, int8_t* b);
/// Loads all 256 registers, 0 upwards, from a PAL table of 256 entries, sent
/// unchanged: 1280 port writes, even where entries are unchanged. Waits for
/// no retrace; a program that changes colours mid-frame calls wait_retrace()
/// first.
void set_palette(const PAL* pal_buf);

/// @}

}  // namespace gfx

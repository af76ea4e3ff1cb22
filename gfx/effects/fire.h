/// \defgroup fire Fire
///
/// The fire: heat that rises through the off-screen buffer.
///
/// Each byte of virtualscreen is both a pixel's heat and its palette index. Two
/// seed rows lie directly below the visible rows; update_last_lines refills
/// them with random heat, and a pass moves heat up by one row: every pixel
/// takes the average of its right neighbour and the three pixels below it, then
/// cools or heats by a fixed step chosen by that average.
///
/// The fire field is SCREEN_SIZE + 2 × X_SIZE bytes from virtualscreen (64640
/// with the default sizes): rows 0..199 shown, row 200 the first seed row (heat
/// 0..255), row 201 the second (heat 1..100). The seed rows lie in the 640 bytes
/// just past the 64000-byte buffer. A buffer from create_screen() holds them:
/// it asks the heap for all 64640 bytes, and every heap block owns its whole
/// 64 KiB segment, so those bytes belong to the buffer and to no other block. A program that points
/// virtualscreen at storage of its own must give it 64640 bytes. Offsets are 16-bit and wrap within
/// the buffer's segment, so no size setting takes the fire outside guest memory.
///
/// None of these routines shows anything: the caller sends the palette with
/// set_palette and brings the buffer to the frame, with copyscr for instance.
///
/// update_last_lines and move_firebasso once a refresh, with generate_fire_palette's colours.
/// \image html fire.gif width=640px height=480px
///
/// Recorded by `examples/fire/fire.cpp`:
/// \include fire/fire.cpp
#pragma once

#include <cstdint>

#include "gfx/palette/palette.h"

namespace gfx {
/// \addtogroup fire
/// @{

/// The engine's table for the fire palette; nothing in the engine reads it.
inline PAL firepal[256];
/// The cooling and heating step of the passes, read afresh for every pixel.
inline int8_t FIRE_HEIGHT = 1;
/// Heat below which a non-zero pixel cools rather than heats.
inline uint8_t MAX_HEIGHT = 128;

/// Black, dark to bright red, red to yellow, yellow to white, as DAC levels 0..63.
void generate_fire_palette(PAL* pal);
/// One pass over the visible rows. The low fire cools by FIRE_HEIGHT, the high
/// fire by FIRE_HEIGHT >> 2 (so not at all by default). Both read the seed rows
/// and never write them.
void move_firebasso();
/// The high fire: as move_firebasso, cooling by FIRE_HEIGHT >> 2 only.
void move_firealto();
/// Refills both seed rows, column by column: 2 × X_SIZE calls of rand.
void update_last_lines();

/// @}

}  // namespace gfx

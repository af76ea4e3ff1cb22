// A program that plays: a scale of C major on the PC speaker (timer channel 2
// in mode 3, let through by port 61h), then a chord of C major on the FM card
// (ports 388h and 389h), found first as programs of the time found it. Each
// note lights its bar as it sounds. The scale and chord play again until Esc.
#pragma once

#include <cstdint>

namespace chime {

// The scale's notes, C4 to C5, as the timer's divisors (1 193 182 Hz / f).
inline constexpr uint16_t kScale[8] = {4561, 4063, 3620, 3417, 3044, 2712, 2416, 2280};
inline constexpr uint16_t kNoteMs = 250;
inline constexpr uint16_t kChordMs = 1500;

// Whether the FM card answers at 388h: its timer 1 sets its flag after 80 µs.
bool fm_card_present();
// The scale and the chord, once, drawn as they play.
void play_once();
int16_t run();

}  // namespace chime

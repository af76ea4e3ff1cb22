// The 720 × 400 text screen brought to the 320 × 200 of mode 13h's frame, for
// what shows both modes at one size: the recordings (a GIF's screen, an MKV's
// and an APNG's frames are 320 × 200; an MP4 scales that) and the inspector.
//
// A cell's 9 × 16 pixels become 4 × 8. Each picture pixel covers 2 or 3 of
// the text screen's columns (2.25 on average) and 2 of its rows, and shows a
// colour among them other than its cell's background (taken to be the cell's
// top-left pixel), the rarest such (the first in reading order on a tie), or
// the background when there is none: a stroke one pixel thin is kept, at the
// cost of fattening, so letters stay letters.
#pragma once

#include <cstdint>

#include "pc/host.h"

namespace pc {

// `text` is 720 × 400 indexes; `out` gets 320 × 200 of the same indexes.
void reduce_text_screen(const uint8_t* text, uint8_t* out);

// A text screen as the frame the recorders take: reduced into `pixels`, with
// its colours and the mask open.
inline Frame reduced_text_frame(const TextFrame& text, uint8_t* pixels) {
    reduce_text_screen(text.pixels, pixels);
    return Frame{pixels, text.dac, 0xFF};
}

}  // namespace pc

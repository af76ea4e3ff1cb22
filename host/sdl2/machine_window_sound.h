// The inspector's sound panel, under its other panels: the speaker (timer
// channel 2's mode, divisor and tone, port 61h's gate and data bits, whether
// the cone follows), the FM card (each channel's tone and key, the timers,
// the status) and a level meter of the samples made since the frame before.
// The text is made here without a display (tested); drawing takes the
// inspector's own text function.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "pc/sound_snapshot.h"

struct SDL_Surface;

namespace host {

struct SoundPanelText {
    std::vector<std::string> speaker;  // its lines, the first its name and state
    std::vector<std::string> fm;       // the card's state, then its channels three a line
    std::string level;                 // the meter's figures, or why there are none
};

SoundPanelText sound_panel_text(const pc::SoundSnapshot& sound);

// Draws the panel into `surface` at MachineWindowLayout::sound(); `text` draws
// one line at a point in a colour, `line` is the height of a line.
using PanelTextFn = std::function<void(int x, int y, const std::string& line, uint32_t colour)>;
void draw_sound_panel(SDL_Surface* surface, const pc::SoundSnapshot& sound, int line,
                      const PanelTextFn& text);

}  // namespace host

// The machine's sound state (pc/sound_state.h) as the text state dumps and
// shots carry, one "name value" line each where a line is a value:
//   speaker_lines  timer channel 2 (mode, count) and port 61h, and what the
//                  speaker plays: machine.txt, and each shot's sound file
//   fm_text        the FM card: the selected index, the status, both timers,
//                  then all 256 registers as last written, 16 a line: fm.txt
#pragma once

#include <string>

#include "pc/sound_state.h"

namespace host {

std::string speaker_lines(const pc::SoundState& state);
std::string fm_text(const pc::SoundState& state);

}  // namespace host

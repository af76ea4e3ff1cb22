// In a blame run, the writer of what the inspector's pointer is on, appended to
// its hover text: "written at refresh R by routine (file:line) ← caller …".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/machine_snapshot.h"

namespace host {

// `picture` as the inspector counts them: 0 the frame, then the heap's
// screen-sized blocks in order. Empty outside a blame run.
std::string pixel_blame(const pc::MachineSnapshot& s, int picture, uint32_t offset);
std::string colour_blame(const pc::MachineSnapshot& s, uint8_t index);

// A hover text in rows of at most `columns` characters (a character being a
// UTF-8 sequence), broken at spaces, at most `rows` of them.
std::vector<std::string> hover_rows(const std::string& text, size_t columns, size_t rows);

}  // namespace host

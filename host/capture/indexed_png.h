// A 320 × 200 frame as an indexed PNG: its palette indexes as they are, the DAC
// registers (through the pixel mask, 6 bits widened to 8) as the PNG's palette,
// and a pHYs chunk saying the pixels are 5 wide for 6 high, so a viewer that
// reads it shows the 4:3 picture.
#pragma once

#include <string>

#include "pc/host.h"

namespace host {

// Writes `frame` to `path` (whole or not at all: host/files/file_writer.h); false
// with the reason.
bool write_indexed_png(const std::string& path, const pc::Frame& frame, std::string& why);

}  // namespace host

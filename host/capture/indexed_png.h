// The adapter's pictures as indexed PNGs: their palette indexes as they are,
// the DAC registers (6 bits widened to 8) as the PNG's palette, and a pHYs
// chunk giving the pixels the shape that makes the picture 4:3, so a viewer
// that reads it shows it as the screen did.
//   * a 320 × 200 frame, its registers through the pixel mask, pixels 5:6;
//   * the 720 × 400 text screen, its sixteen colours, pixels 20:27.
#pragma once

#include <string>

#include "pc/host.h"

namespace host {

// Writes `frame` to `path` (whole or not at all: host/files/file_writer.h); false
// with the reason.
bool write_indexed_png(const std::string& path, const pc::Frame& frame, std::string& why);
bool write_indexed_png(const std::string& path, const pc::TextFrame& frame, std::string& why);

}  // namespace host

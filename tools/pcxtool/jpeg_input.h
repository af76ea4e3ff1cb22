// JPEG photos in through libjpeg, for from-png. A JPEG's pixels count as
// square (its density fields are rarely meant as a pixel shape).
#pragma once

#include <string>
#include <vector>

#include "tools/pcxtool/png_io.h"

namespace pcxtool {

// The file starts as a JPEG does (FF D8 FF).
bool looks_like_jpeg(const std::vector<uint8_t>& start);

// The JPEG held in `file`. Throws PngError with one sentence: damaged (cut
// short, or data that does not hold the picture its header describes), or
// larger than the tool reads (judged from the frame header before anything is
// decoded).
SourcePicture read_jpeg(const std::vector<uint8_t>& file);

}  // namespace pcxtool

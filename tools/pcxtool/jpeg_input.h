// JPEG photos in through SDL2_image, for from-png. A JPEG carries no pixel
// shape that SDL2_image reports, so its pixels count as square.
#pragma once

#include <string>
#include <vector>

#include "tools/pcxtool/png_io.h"

namespace pcxtool {

// The file starts as a JPEG does (FF D8 FF).
bool looks_like_jpeg(const std::vector<uint8_t>& start);

// Throws PngError with one sentence: damaged, or larger than the tool reads
// (judged from the frame header before anything is decoded).
SourcePicture read_jpeg(const std::string& path);

}  // namespace pcxtool

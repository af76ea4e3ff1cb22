// Screenshots of the exact 320 × 200 frame, as PNG files that never overwrite anything.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

// Writes `rgb` (320 × 200 × 3 bytes, 8-bit RGB) to the first free name
// screenshot-0001.png, screenshot-0002.png ... in `folder`. Returns the path
// written, or an empty string with the reason in `error`.
std::string save_screenshot(const std::string& folder, const uint8_t* rgb, std::string& error);

}  // namespace pc

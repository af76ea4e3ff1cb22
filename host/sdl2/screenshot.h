// Screenshots of the exact 320 × 200 frame (or, in text mode, the 720 × 400
// text screen), as PNG files that never overwrite anything.
//
// Each screenshot is two files: screenshot-NNNN.png, the frame's own 320 × 200
// pixels with a pHYs chunk saying they are 5 wide for 6 high (so a viewer that
// reads it shows the 4:3 picture), and screenshot-NNNN-4x3.png, the picture as
// the window shows it at 1600 × 1200 (each pixel 5 × 6, the sharp scaling at
// that size), for viewers that ignore pHYs.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// Writes `rgb` (320 × 200 × 3 bytes, 8-bit RGB) under the first free number in
// `folder`. `wide_rgb`, when given, is the 4:3 picture as the window draws it
// (1600 × 1200 × 3 bytes: a look such as the CRT's); without it each pixel is
// blown up to 5 × 6. Returns the path of the 320 × 200 file, or an empty
// string with the reason in `error` (then neither file is left behind).
inline constexpr int kWideWidth = 1600, kWideHeight = 1200;
std::string save_screenshot(const std::string& folder, const uint8_t* rgb, std::string& error,
                            const uint8_t* wide_rgb = nullptr);

// The same for a picture of another size, such as the 720 × 400 text screen:
// `rgb` is `width` × `height`, its pixels' shape given as pHYs's pixels per
// unit across and down (27 and 20 for the text screen at 4:3); `wide_rgb`
// (1600 × 1200) is required.
struct ScreenshotPicture {
    const uint8_t* rgb;
    int width, height;
    uint32_t across, down;
};
std::string save_screenshot(const std::string& folder, const ScreenshotPicture& picture,
                            const uint8_t* wide_rgb, std::string& error);

}  // namespace host

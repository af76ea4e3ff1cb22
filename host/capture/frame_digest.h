// The SHA-256 of a frame as the screen shows it: its 64000 pixels in order,
// each as the 6-bit red, green and blue of its DAC register through the pixel
// mask. Two frames that look the same have one digest, whatever their indexes;
// a changed colour counts as much as a changed pixel. Key scripts check
// frames by it (`expect frame HEX`).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/host.h"

namespace host {

using FrameDigest = std::array<uint8_t, 32>;

FrameDigest frame_digest(const pc::Frame& frame);
// 64 lower-case hex digits.
std::string digest_hex(const FrameDigest& digest);
// 64 hex digits, either case; false for anything else.
bool parse_digest_hex(std::string_view text, FrameDigest& digest);

}  // namespace host

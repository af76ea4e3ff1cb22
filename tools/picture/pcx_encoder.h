// Writes 256-colour pictures as PCX files, the format the demo loads its
// picture from.
//
// The file is a 128-byte header, the run-length encoded scan lines, then the
// VGA palette: the marker byte 12 followed by 256 RGB triples, 8 bits a channel.
//
// Each scan line is encoded on its own and holds bytesperline bytes: the width
// rounded up to an even count, an odd width padded with one byte 0. A run is a
// count byte C0h + n (n = 1..63) followed by the value; a byte below C0h that
// does not repeat is written bare. A byte of C0h or above is always written as
// a run, since bare it would read as a count.
#pragma once

#include <cstdint>
#include <vector>

namespace picture {

inline constexpr uint32_t kPcxHeaderBytes = 128;
inline constexpr uint8_t kPcxPaletteMarker = 12;
inline constexpr uint32_t kPcxPaletteBytes = 768;

// `pixels` holds width × height palette indices, row by row from the top;
// `palette_rgb8` holds 256 RGB triples. Throws std::invalid_argument when
// width or height is 0 or a pointer is null.
std::vector<uint8_t> encode_pcx_256(const uint8_t* pixels, uint16_t width, uint16_t height,
                                    const uint8_t palette_rgb8[768]);

}  // namespace picture

// The 128-byte PCX header and the picture size it gives.
//
// The header is read member by member from the file's bytes, little-endian,
// never by laying the record over them, so the host's byte order and padding
// play no part. Only the picture window (xstart, ystart, xend, yend) is used;
// no member is validated.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/types.h"

namespace gfx {
/// \addtogroup pcx
/// @{

/// The 128-byte header of a PCX file, member by member in the file's order.
typedef struct PCXHeader {
    uint8_t id;             ///< manufacturer, 10
    uint8_t version;        ///< 5 with a 256-colour palette
    uint8_t rle;            ///< 1: run-length
    uint8_t bpp;            ///< bits per pixel and plane
    uint16_t xstart;        ///< the picture window: left column, inclusive
    uint16_t ystart;        ///< top row of the window
    uint16_t xend;          ///< right column, inclusive
    uint16_t yend;          ///< bottom row, inclusive
    uint16_t hres;          ///< horizontal resolution, unused
    uint16_t vres;          ///< vertical resolution, unused
    uint8_t pal[48];        ///< 16-colour palette
    uint8_t rsvd1;          ///< reserved
    uint8_t nbitp;          ///< colour planes
    uint16_t bytesperline;  ///< per row and plane; the decoders ignore it
    uint16_t paltype;       ///< palette kind, unused
    uint16_t hsize;         ///< screen size, unused
    uint16_t vsize;         ///< screen size, unused
    uint8_t rsvd2[54];      ///< reserved, to 128 bytes
} PCXHeader;

// Every 16-bit member sits on an even offset, so the record has the file's
// layout with no padding.
static_assert(sizeof(PCXHeader) == 128);
static_assert(offsetof(PCXHeader, xstart) == 4 && offsetof(PCXHeader, yend) == 10);
static_assert(offsetof(PCXHeader, pal) == 16 && offsetof(PCXHeader, nbitp) == 65);
static_assert(offsetof(PCXHeader, bytesperline) == 66 && offsetof(PCXHeader, rsvd2) == 74);

/// Width of the last picture header read or block copied.
inline uint16_t width;
/// Height of the last picture header read or block copied (spritebuffer
/// leaves it one less than its picture's).
inline uint16_t height;

/// Sets width and height from the file's header (xend − xstart + 1 and
/// yend − ystart + 1, modulo 65536). A file that cannot be opened prints
/// "Errore: Impossibile trovare il file : <name>" and changes nothing; header
/// bytes a short file does not hold count as 0. Always 1.
int16_t read_header(const char* filename);

namespace detail {
/// The members of a header held in 128 bytes of a file.
PCXHeader decode_pcx_header(const uint8_t (&bytes)[128]);
}  // namespace detail

/// @}

}  // namespace gfx

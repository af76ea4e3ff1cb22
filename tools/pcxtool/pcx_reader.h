// An independent reader of 256-colour PCX files, for the tool: it decodes a
// file by its header, scan line by scan line, as a paint program would, and
// shares nothing with the engine's loaders (which `check` compares it with).
//
// It trusts nothing: every field is read with bounds checks, the body is
// decoded into a buffer of the header's size and never past it, and a
// failure is one sentence in PcxError.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace pcxtool {

class PcxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr uint32_t kHeaderBytes = 128;
inline constexpr uint32_t kPaletteBytes = 768;
inline constexpr uint8_t kPaletteMarker = 12;
// The largest file whose body (file size − 896) fits the loaders' 16-bit size.
inline constexpr uint32_t kMaxEngineFileBytes = 66431;
// Pictures beyond this many pixels are refused rather than allocated.
inline constexpr uint64_t kMaxPixels = 50'000'000;
// The longest side a PNG may have: the resampler works in 16.16 fixed point.
inline constexpr uint32_t kMaxSide = 32767;
// The largest file pcxtool reads: more than any picture of kMaxPixels needs.
inline constexpr size_t kMaxInputBytes = size_t{256} << 20;

struct PcxHeader {
    uint8_t manufacturer = 0, version = 0, encoding = 0, bits_per_pixel = 0;
    uint16_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    uint16_t hres = 0, vres = 0;
    uint8_t planes = 0;
    uint16_t bytes_per_line = 0;
    uint16_t palette_info = 0, hscreen = 0, vscreen = 0;

    // The picture window's size, as a 32-bit count (xmax − xmin + 1 may be 65536).
    uint32_t width() const { return uint32_t{uint16_t(xmax - xmin)} + 1; }
    uint32_t height() const { return uint32_t{uint16_t(ymax - ymin)} + 1; }
};

// What a file holds, read without judging it.
struct PcxLayout {
    PcxHeader header;
    uint64_t file_bytes = 0;
    uint64_t body_bytes = 0;             // between the header and the palette (or the end)
    bool palette_marker = false;         // byte 12 right before the last 768 bytes
    std::array<uint8_t, 768> palette{};  // 8-bit RGB triples; zeros without a marker
};

struct PcxPicture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;  // width × height indices, top row first
    std::array<uint8_t, 768> palette{};
};

// Reads the header and locates body and palette. Throws PcxError for a file
// that cannot be read or is shorter than a header.
PcxLayout read_layout(const std::vector<uint8_t>& file);

// Decodes a 256-colour picture (8 bits, one plane, run-length or plain, palette
// marker present). Throws PcxError naming what is wrong: another kind of PCX,
// a size beyond kMaxPixels, bytesperline below the width, a body that ends early.
PcxPicture decode_pcx(const std::vector<uint8_t>& file);

// The whole of a file of at most kMaxInputBytes (a FIFO or device read up to
// that, its wait said on standard error); throws PcxError with the reason (a
// folder, too large, the system's) when it cannot be read.
std::vector<uint8_t> read_whole_file(const std::string& path);

}  // namespace pcxtool

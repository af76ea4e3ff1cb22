// The steps the full-screen loaders share (pcx, pcxtrasp, fadein): open the
// file, measure it, take a heap block for the body, read the trailing palette,
// then read and decode the body.
//
// The body block holds n bytes, n = filesize − 896 taken as an unsigned 16-bit
// value, for allocation, read and decoding alike. Outside that rule's range:
//   * a file that cannot be opened prints the header reader's message and the
//     loader returns 2, touching neither the registers nor any buffer;
//   * a file longer than 66431 bytes (a detailed 320 × 200 picture can encode
//     to 80 KB) is decoded whole, its body read through a 65535-byte block a
//     piece at a time, until the screen buffer is full or the body ends;
//   * a file shorter than 896 bytes gets n = 65536 − (896 − filesize), and
//     the steps run as for any other file: the palette is read from
//     filesize − 768 (a file shorter than 768 bytes fails that seek and keeps
//     a black palette), the body from offset 128 to the end of the file, and
//     block bytes a short read does not supply count as 0. A 500-byte file
//     thus shows its 372 bytes past the header as pixels over black; an
//     800-byte file takes its palette from offset 32;
//   * no read or write ever leaves the block, the palette buffer or the
//     64000-byte screen buffer (see rle_decoder.h).
// A file of 896 bytes or more, up to kWholeFileBytes, is read in one piece
// from its start, and the palette and the body are then taken from memory:
// two file calls instead of five, and the same bytes (what a short read does
// not supply counts as 0 here too).
#pragma once

#include <cstdint>
#include <functional>

#include "gfx/pcx/rle_decoder.h"
#include "gfx/types.h"

namespace gfx::detail {

inline constexpr char kNoMemoryMessage[] = "Error 1:\nSorry, not enough memory. :(\n";
inline constexpr char kNotFoundMessage[] = "Errore: Impossibile trovare il file : %s";

class PictureFile {
public:
    enum class Status { Ready, NotFound, NoMemory };

    // Opens, measures and allocates; prints the message of a failure.
    explicit PictureFile(const char* nomefile);
    ~PictureFile();
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    Status status() const { return status_; }
    // The loader's result for a failure: 2 not found, 0 no memory.
    int16_t failure_result() const { return status_ == Status::NotFound ? 2 : 0; }

    void read_palette(uint8_t (&palette)[768]);
    // Reads the body into the block and decodes it; `ready` runs once, when the
    // first piece has been read and before any pixel is decoded.
    void decode_body(RleDecoder& decoder, const std::function<void()>& ready);

    static constexpr int32_t kWholeFileBytes = 256 * 1024;

private:
    // Where a file is read in one piece (read_whole_).
    static uint8_t* whole();

    dos::FILE* file_ = nullptr;
    int32_t filesize_ = 0;
    far_ptr<uint8_t> block_;
    uint16_t block_bytes_ = 0;
    Status status_ = Status::NotFound;
    bool read_whole_ = false;
};

}  // namespace gfx::detail

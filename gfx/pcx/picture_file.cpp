#include "gfx/pcx/picture_file.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace gfx::detail {

namespace {
constexpr int32_t kHeaderBytes = 128;
constexpr int32_t kPaletteBytes = 768;
constexpr int32_t kLayoutBytes = kHeaderBytes + kPaletteBytes;  // 896
constexpr int32_t kLongestInBlock = kLayoutBytes + 0xFFFF;      // 66431
}  // namespace

PictureFile::PictureFile(const char* nomefile) {
    file_ = dos::fopen(nomefile, "rb");
    if (file_ == nullptr) {
        dos::printf(kNotFoundMessage, nomefile ? nomefile : "");
        status_ = Status::NotFound;
        return;
    }
    dos::fseek(file_, 0, SEEK_END);
    filesize_ = dos::ftell(file_);
    block_bytes_ = filesize_ > kLongestInBlock
                       ? uint16_t{0xFFFF}
                       : static_cast<uint16_t>(static_cast<uint32_t>(filesize_) - kLayoutBytes);
    block_ = dos::malloc(block_bytes_);
    if (!block_) {
        dos::printf("%s", kNoMemoryMessage);
        dos::fclose(file_);
        file_ = nullptr;
        status_ = Status::NoMemory;
        return;
    }
    status_ = Status::Ready;
}

PictureFile::~PictureFile() {
    if (block_) dos::free(block_);
    if (file_) dos::fclose(file_);
}

uint8_t* PictureFile::whole() {
    // One buffer per thread, made at the first load and kept: a load allocates nothing.
    thread_local std::unique_ptr<uint8_t[]> bytes;
    if (!bytes) bytes.reset(new uint8_t[kWholeFileBytes]);
    return bytes.get();
}

void PictureFile::read_palette(uint8_t (&palette)[768]) {
    std::memset(palette, 0, sizeof palette);
    read_whole_ = filesize_ >= kLayoutBytes && filesize_ <= kWholeFileBytes;
    if (read_whole_) {
        uint8_t* bytes = whole();
        dos::fseek(file_, 0, SEEK_SET);
        int32_t done = 0;
        while (done < filesize_) {
            const auto piece = static_cast<uint16_t>(std::min<int32_t>(filesize_ - done, 0xFFFF));
            const uint16_t got = dos::fread(bytes + done, 1, piece, file_);
            done += got;
            if (got < piece) break;
        }
        std::memset(bytes + done, 0, static_cast<size_t>(filesize_ - done));  // a short read's rest
        std::memcpy(palette, bytes + (filesize_ - kPaletteBytes), kPaletteBytes);
        return;
    }
    dos::fseek(file_, filesize_ - kPaletteBytes, SEEK_SET);
    dos::fread(palette, 1, kPaletteBytes, file_);
}

void PictureFile::decode_body(RleDecoder& decoder, const std::function<void()>& ready) {
    if (read_whole_) {
        // The body is every byte between the header and the palette, whether
        // it fits one block or, from 66432 bytes on, several.
        ready();
        decoder.feed(whole() + kHeaderBytes, static_cast<uint32_t>(filesize_ - kLayoutBytes));
        return;
    }
    dos::fseek(file_, kHeaderBytes, SEEK_SET);
    // Within the 16-bit rule the body is one piece of block_bytes_; a longer
    // file's body is filesize − 896 bytes, read a block at a time.
    int64_t remaining =
        filesize_ > kLongestInBlock ? int64_t{filesize_} - kLayoutBytes : block_bytes_;
    bool first = true;
    do {
        const auto piece = static_cast<uint16_t>(std::min<int64_t>(remaining, block_bytes_));
        // What a short read leaves counts as 0: only that tail is cleared.
        const uint16_t got = dos::fread(block_, 1, piece, file_);
        dos::far_fill(block_ + got, 0, uint32_t{block_bytes_} - got);
        if (first) {
            ready();
            first = false;
        }
        decoder.feed(far_ptr<const int8_t>(block_), piece);
        remaining -= piece;
    } while (remaining > 0 && !decoder.full());
}

}  // namespace gfx::detail

/*
 * Screens the file given to --picture before the demo loads it, and words the complaint if it does
 * not fit. The checks run from cheap to specific: file type, size, header fields, then the palette
 * marker, and the first failure supplies the reason. An empty string means no complaint, which
 * includes a file that cannot be opened.
 */
#include "wave_demo/picture_option.h"

#include <array>
#include <cstdint>
#include <fstream>

#include <sys/stat.h>

namespace wave {

namespace {

constexpr size_t kHeader = 128, kPalette = 769;  // the marker 0Ch and 256 RGB triples

// Low byte first: 3F 01 reads as 013Fh = 319.
uint16_t word_at(const std::array<uint8_t, kHeader>& h, size_t at) {
    return static_cast<uint16_t>(h[at] | (h[at + 1] << 8));
}

// A name from the command line, fit to be shown: what is not printable ASCII
// as \xHH, and "..." after the first 200 bytes.
std::string shown(const std::string& bytes) {
    constexpr size_t kMost = 200;
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < bytes.size() && i < kMost; ++i) {
        const auto c = static_cast<uint8_t>(bytes[i]);
        // The backslash is escaped too, so a literal \x in a name cannot pass for an escape; a
        // newline becomes \x0a and the note stays on one line.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    if (bytes.size() > kMost) out += "...";
    return out;
}

}  // namespace

std::string picture_note(const std::string& program, const std::string& path) {
    const std::string problem = picture_problem(path);
    if (problem.empty()) return {};
    return program + ": --picture " + shown(path) + ": " + problem +
           "; the wave runs on a black picture, as without one\n";
}

std::string picture_problem(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};  // not there: the loader's own message
    // Tested before opening, since opening a named pipe could block.
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};  // cannot be opened: the loader says so
    const auto size = static_cast<uint64_t>(st.st_size);
    // At least 128 + 769 = 897 bytes, which also keeps size - kPalette below from wrapping.
    if (size < kHeader + kPalette) return "too short for a PCX picture";
    std::array<uint8_t, kHeader> h{};
    if (!in.read(reinterpret_cast<char*>(h.data()), kHeader)) return "cannot be read";
    if (h[0] != 0x0A || h[2] != 1) return "not a PCX picture";
    if (h[3] != 8 || h[65] != 1) return "not a PCX picture of 256 colours";
    // Corners are inclusive, so 0 and 319 give 320; in int, reversed corners come out zero or
    // negative and are refused.
    const int width = word_at(h, 8) - word_at(h, 4) + 1;
    const int height = word_at(h, 10) - word_at(h, 6) + 1;
    if (width != 320 || height != 200)
        return "a " + std::to_string(width) + " x " + std::to_string(height) +
               " picture, not 320 x 200";
    char marker = 0;
    if (!in.seekg(static_cast<std::streamoff>(size - kPalette)) || !in.get(marker) ||
        static_cast<uint8_t>(marker) != 0x0C)
        return "no 256-colour palette at its end";
    return {};
}

}  // namespace wave

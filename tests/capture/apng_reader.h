// Reads an animated PNG back for the tests, on its own (not through the
// recorder's code): every chunk's CRC and order checked, each frame inflated,
// unfiltered and put on the canvas at its offset. Only what a recording holds
// is read: 8-bit RGB, frames that keep the canvas and replace their rectangle.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace testing_support {

// Walks the file's chunks once and turns each frame's compressed data into a finished canvas. An
// fcTL chunk gives the next frame's place and size, the IDAT or fdAT chunks after it fill one
// buffer, and the frame is decoded when the next fcTL, or the end of the walk, shows its data is
// complete. Each frame is drawn on a copy of the canvas before it, so decoding has to go in file
// order. Frames are appended to the caller's result, which should start out empty and keeps those
// already decoded when a later one fails.
struct ApngFrame {
    uint16_t delay_num = 0, delay_den = 0;
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<uint8_t> canvas;  // RGB, the whole picture once this frame is shown
};

struct Apng {
    int width = 0, height = 0;
    uint32_t declared_frames = 0, plays = 0;
    bool ended = false;  // IEND was there
    std::vector<ApngFrame> frames;
};

inline bool read_apng(const std::string& path, Apng& out, std::string& why) {
    std::vector<uint8_t> file;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t block[65536];
        size_t n;
        while ((n = std::fread(block, 1, sizeof block, f)) > 0)
            file.insert(file.end(), block, block + n);
        std::fclose(f);
    } else {
        why = "cannot open " + path;
        return false;
    }
    const auto be32 = [&](size_t at) {
        return uint32_t(file[at]) << 24 | uint32_t(file[at + 1]) << 16 |
               uint32_t(file[at + 2]) << 8 | file[at + 3];
    };
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (file.size() < 8 || std::memcmp(file.data(), signature, 8) != 0) {
        why = "not a PNG";
        return false;
    }
    // One count shared by fcTL and fdAT, while IDAT carries none: fcTL 0, IDAT, fcTL 1, fdAT 2,
    // fcTL 3.
    uint32_t next_sequence = 0;
    bool have_control = false;
    ApngFrame control;
    std::vector<uint8_t> data;  // the frame's deflated bytes
    const auto end_frame = [&]() {
        // The first fcTL has no frame before it to finish, which is no failure.
        if (!have_control) return true;
        // Three bytes a pixel after one filter byte: a frame 320 wide has rows of 961 bytes.
        const size_t row = size_t(control.width) * 3 + 1;
        std::vector<uint8_t> filtered(row * size_t(control.height));
        uLongf size = uLongf(filtered.size());
        // Too much data fails in uncompress, which gets the buffer's size as its limit; too little
        // shows in the size it hands back.
        if (uncompress(filtered.data(), &size, data.data(), uLong(data.size())) != Z_OK ||
            size != filtered.size()) {
            why = "frame " + std::to_string(out.frames.size()) + " does not inflate";
            return false;
        }
        std::vector<uint8_t> canvas =
            out.frames.empty() ? std::vector<uint8_t>(size_t(out.width) * size_t(out.height) * 3)
                               : out.frames.back().canvas;
        // The row above a frame's first counts as zeros, so this starts afresh for each frame and
        // not from the canvas.
        std::vector<uint8_t> above(row - 1, 0), line(row - 1);
        for (int y = 0; y < control.height; ++y) {
            const uint8_t* f = &filtered[size_t(y) * row];
            for (size_t i = 0; i + 1 < row; ++i) {
                // Three bytes back is the same colour of the pixel to the left. All three
                // neighbours are unfiltered values, so rows must be done top down and bytes left
                // to right.
                const int a = i >= 3 ? line[i - 3] : 0, b = above[i], c = i >= 3 ? above[i - 3] : 0;
                int predicted = 0;
                switch (f[0]) {
                    case 0: break;
                    case 1: predicted = a; break;
                    case 2: predicted = b; break;
                    case 3: predicted = (a + b) / 2; break;
                    case 4: {
                        // Paeth: the neighbour nearest to a + b - c, ties going to a, then b. With
                        // a = 10, b = 20, c = 12, p is 18, the distances are 8, 2 and 6, and b is
                        // taken.
                        const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b),
                                  pc = std::abs(p - c);
                        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                        break;
                    }
                    default: why = "a row's filter is unknown"; return false;
                }
                // The sum wraps at 256: 250 + 10 gives 4.
                line[i] = uint8_t(f[1 + i] + predicted);
            }
            std::memcpy(
                &canvas[(size_t(control.y + y) * size_t(out.width) + size_t(control.x)) * 3],
                line.data(), line.size());
            above = line;
        }
        control.canvas = std::move(canvas);
        out.frames.push_back(control);
        data.clear();
        have_control = false;
        return true;
    };
    for (size_t at = 8; at < file.size();) {
        // Length, type and CRC take 4 bytes each, so even an empty chunk has 12.
        if (file.size() - at < 12) {
            why = "a chunk is cut short";
            return false;
        }
        const uint32_t length = be32(at);
        if (length > file.size() - at - 12) {
            why = "a chunk is cut short";
            return false;
        }
        const std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
        const size_t body = at + 8;
        // The CRC covers the type and the body, but not the length field.
        if (crc32(0, &file[at + 4], length + 4) != be32(body + length)) {
            why = type + "'s CRC is wrong";
            return false;
        }
        // Moved on before the type is looked at, so the fdAT branch can continue straight to the
        // next chunk.
        at = body + length + 4;
        if (type == "IHDR") {
            out.width = int(be32(body));
            out.height = int(be32(body + 4));
            if (file[body + 8] != 8 || file[body + 9] != 2) {
                why = "not 8-bit RGB";
                return false;
            }
        } else if (type == "acTL") {
            out.declared_frames = be32(body);
            out.plays = be32(body + 4);
        } else if (type == "fcTL" || type == "fdAT") {
            if (be32(body) != next_sequence++) {
                why = type + " out of sequence";
                return false;
            }
            if (type == "fdAT") {
                // The first 4 bytes are the sequence number, not deflated data.
                data.insert(data.end(), &file[body + 4], &file[body + length]);
                continue;
            }
            // Has to come before control is overwritten: the buffered data belongs to the previous
            // fcTL's rectangle.
            if (!end_frame()) return false;
            control.width = int(be32(body + 4));
            control.height = int(be32(body + 8));
            control.x = int(be32(body + 12));
            control.y = int(be32(body + 16));
            control.delay_num = uint16_t(file[body + 20] << 8 | file[body + 21]);
            control.delay_den = uint16_t(file[body + 22] << 8 | file[body + 23]);
            if (file[body + 24] != 0 || file[body + 25] != 0 ||
                control.x + control.width > out.width || control.y + control.height > out.height ||
                control.width < 1 || control.height < 1) {
                why = "a frame outside the picture, or one that does not keep the canvas";
                return false;
            }
            have_control = true;
        } else if (type == "IDAT") {
            data.insert(data.end(), &file[body], &file[body + length]);
        } else if (type == "IEND") {
            out.ended = true;
            break;
        }
    }
    // A file cut short ends at its last whole frame.
    if (end_frame() || !out.ended) {
        // Without IEND, a last frame that failed to decode is dropped, and the reason it left is
        // cleared.
        why.clear();
        return true;
    }
    return false;
}

}  // namespace testing_support

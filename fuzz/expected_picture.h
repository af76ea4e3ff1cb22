// What a loader must leave, worked out apart from the engine, for the fuzz
// targets to compare with what it did:
//   * `decode_rle` is the run-length rule written plainly over a byte stream,
//     with the rulings of FIDELITY.md: pixels at offset 64000 or beyond are
//     dropped, a count byte that ends the body yields nothing, a transparent
//     colour leaves the buffer's byte and still takes its place;
//   * `full_screen_file` lays out a file as the full-screen loaders take it
//     (picture_file.h): the body from offset 128 up to the palette, the last
//     768 bytes; a file shorter than 896 bytes gives a 16-bit body count that
//     wraps, its missing bytes read 0, and one shorter than 768 keeps a black
//     palette;
//   * `picture_of` is pcxtool's reader, which decodes a file scan line by scan
//     line from its header, as a paint program would: where it reads the file
//     as a picture, the loaders must show that picture.
// A mismatch prints where and aborts, which the fuzzer reports as a crash.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "pc/video_frame.h"
#include "tools/pcxtool/pcx_reader.h"

namespace fuzzing {

using pc::kScreenBytes;
inline constexpr int kOpaque = -1;

// Decodes `body` over `screen` (64000 bytes), as the engine's decoder must.
inline void decode_rle(const std::vector<uint8_t>& body, std::vector<uint8_t>& screen,
                       int transparent = kOpaque) {
    uint32_t out = 0;
    for (size_t i = 0; i < body.size() && out < kScreenBytes;) {
        uint8_t colour = body[i++];
        uint32_t count = 1;
        if (colour >= 0xC0) {
            if (i == body.size()) break;
            count = colour & 0x3Fu;
            colour = body[i++];
        }
        for (; count > 0 && out < kScreenBytes; --count, ++out)
            if (colour != transparent) screen[out] = colour;
    }
}

struct FullScreenFile {
    std::vector<uint8_t> body;
    std::array<uint8_t, 768> palette{};  // 8-bit channels as in the file
};

inline FullScreenFile full_screen_file(const uint8_t* data, size_t size) {
    FullScreenFile f;
    if (size >= 768) std::copy(data + size - 768, data + size, f.palette.begin());
    if (size >= 896) {
        f.body.assign(data + 128, data + size - 768);
    } else {
        const size_t count = 65536 - (896 - size);
        if (size > 128) f.body.assign(data + 128, data + size);
        f.body.resize(count, 0);
    }
    return f;
}

// The picture pcxtool reads from the bytes, or nothing where it refuses them.
inline std::optional<pcxtool::PcxPicture> picture_of(const uint8_t* data, size_t size) {
    try {
        return pcxtool::decode_pcx(std::vector<uint8_t>(data, data + size));
    } catch (const pcxtool::PcxError&) {
        return std::nullopt;
    }
}

[[noreturn]] inline void mismatch(const char* what, size_t at, int got, int want) {
    std::fprintf(stderr, "fuzz check failed: %s at %zu: %d, expected %d\n", what, at, got, want);
    std::abort();
}

template <typename Got, typename Want>
void expect_bytes(const char* what, const Got& got, const Want& want, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
        if (static_cast<uint8_t>(got[i]) != static_cast<uint8_t>(want[i]))
            mismatch(what, i, static_cast<uint8_t>(got[i]), static_cast<uint8_t>(want[i]));
}

// The registers hold a file's 8-bit palette divided by 4.
inline void expect_palette(const std::array<uint8_t, 768>& got,
                           const std::array<uint8_t, 768>& palette) {
    for (size_t i = 0; i < palette.size(); ++i)
        if (got[i] != palette[i] >> 2)
            mismatch("colour register channel", i, got[i], palette[i] >> 2);
}

// After a full-screen loader (pcx, pcxtrasp, fadein) read the bytes over a
// screen that held `before`: `got` is the screen now, `registers` the DAC.
inline void check_full_screen_load(const uint8_t* data, size_t size, int16_t result,
                                   const std::vector<uint8_t>& before,
                                   const std::vector<uint8_t>& got,
                                   const std::array<uint8_t, 768>& registers,
                                   int transparent = kOpaque) {
    if (result != 1) {  // no memory for the body: nothing is drawn
        expect_bytes("the screen after a failed load", got, before, 0, kScreenBytes);
        return;
    }
    const FullScreenFile file = full_screen_file(data, size);
    std::vector<uint8_t> want = before;
    decode_rle(file.body, want, transparent);
    expect_bytes("the screen against the plain decoder", got, want, 0, kScreenBytes);
    expect_palette(registers, file.palette);

    // A picture 320 pixels wide in run-length lines of 320 bytes is the
    // screen's layout: its rows are the screen's, as far as the screen goes.
    const auto picture = picture_of(data, size);
    if (!picture) return;
    const pcxtool::PcxHeader h = pcxtool::read_layout({data, data + size}).header;
    if (h.encoding != 1 || picture->width != 320 || h.bytes_per_line != 320) return;
    const size_t shown = std::min<size_t>(kScreenBytes, picture->pixels.size());
    std::vector<uint8_t> seen(picture->pixels.begin(), picture->pixels.begin() + shown);
    for (size_t i = 0; i < shown; ++i)
        if (seen[i] == transparent) seen[i] = before[i];
    expect_bytes("the screen against pcxtool's reader", got, seen, 0, shown);
    expect_palette(registers, picture->palette);
}

}  // namespace fuzzing

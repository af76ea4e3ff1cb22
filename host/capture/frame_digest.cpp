/*
 * Hashes a frame's visible colours row by row, and converts digests to hex text and back.
 */
#include "host/capture/frame_digest.h"

#include "host/capture/sha256.h"

namespace host {

FrameDigest frame_digest(const pc::Frame& frame) {
    Sha256 sha;
    // A row at a time: one call to the hash per 960 bytes, not per pixel.
    uint8_t row[320 * 3];
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            // The mask is applied before the lookup, so indexes that differ only in masked-off
            // bits give the same colour.
            const uint8_t index = frame.pixels[y * 320 + x] & frame.pixel_mask;
            const pc::DacColor c = (*frame.dac)[index];
            row[x * 3] = c.r & 63;
            row[x * 3 + 1] = c.g & 63;
            row[x * 3 + 2] = c.b & 63;
        }
        sha.update(row, sizeof row);
    }
    return sha.final();
}

std::string digest_hex(const FrameDigest& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const uint8_t b : digest) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

bool parse_digest_hex(std::string_view text, FrameDigest& digest) {
    if (text.size() != 64) return false;
    const auto nibble = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        // Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61), so one range check serves both cases.
        const int lower = c | 0x20;
        return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
    };
    for (size_t i = 0; i < 32; ++i) {
        const int hi = nibble(text[2 * i]), lo = nibble(text[2 * i + 1]);
        // A bad digit ends the parse with the earlier bytes of digest already overwritten.
        if (hi < 0 || lo < 0) return false;
        digest[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return true;
}

}  // namespace host

// The run-length decoder behind every full-screen loader.
//
// It decodes a body given in pieces (a long file's body does not fit one 16-bit
// block) into a 64000-byte screen buffer, and it never writes outside it:
//   * pixels at offset 64000 or beyond, the palette marker of every full picture
//     among them, are dropped; the output count does not wrap back to 0;
//   * a count byte that ends a piece takes its colour from the next piece; one
//     that ends the body yields no pixel and nothing past the body is read.
// A transparent colour, when given, is skipped: the buffer keeps its byte there
// and the output offset still advances.
#pragma once

#include <cstdint>

#include "gfx/types.h"

namespace gfx::detail {

class RleDecoder {
public:
    static constexpr int kOpaque = -1;

    explicit RleDecoder(far_ptr<int8_t> dest, int transparent = kOpaque)
        : dest_(dest), transparent_(transparent) {}

    // Decodes `n` body bytes starting at `piece` (its offset wraps in its segment).
    void feed(far_ptr<const int8_t> piece, uint16_t n);
    void feed(const uint8_t* bytes, uint32_t n);
    // Every pixel the screen buffer can hold has been placed: the rest of a body changes nothing.
    bool full() const { return out_ >= kScreenBytes; }
    uint32_t pixels() const { return out_; }

private:
    void put_run(uint8_t color, uint32_t count);

    far_ptr<int8_t> dest_;
    int transparent_;
    uint32_t out_ = 0;
    int pending_count_ = -1;  // a count byte still waiting for its colour
};

}  // namespace gfx::detail

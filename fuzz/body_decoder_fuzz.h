// The body decoders (write_imm, write_immtrasp) on any body at any offsets.
//
// Input: byte 0 the layout, bytes 1..2 and 3..4 two 16-bit offsets, the rest the
// body. Layout bit 0 clear: the body sits in a block of exactly its size, from
// offset a to offset b (both taken modulo the size + 1, in order), so a read
// past finebuff meets bytes no one owns. Bit 0 set: the block is a whole
// segment holding the body repeated, and image_buf and finebuff take the raw
// offsets, so the body's length is their 16-bit difference and may wrap.
// Layout bits 1 and up pick the vector loops' width (see LoopWidth).
// The pixels go to virtualscreen's 64000 bytes, and are those the plain decoder
// (expected_picture.h) finds in the same body over the same screen, the
// transparent colour's keeping what the screen held; the body block is left
// as it was.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "fuzz/expected_picture.h"
#include "fuzz/fuzz_machine.h"
#include "gfx/video/video.h"
#include "pc/dos.h"

namespace fuzzing {

inline void decode_any_body(
    const uint8_t* data, size_t size, int transparent,
    const std::function<void(pc::far_ptr<int8_t>, pc::far_ptr<int8_t>)>& decode) {
    ensure_machine();
    InputReader in(data, size);
    const uint8_t layout = in.byte();
    const bool whole_segment = (layout & 1) != 0;
    const LoopWidth width(layout >> 1u);
    uint16_t a = in.word(), b = in.word();
    const uint8_t* body = in.rest();
    const size_t n = std::min<size_t>(in.rest_size(), 0xFFFF);

    pc::far_ptr<uint8_t> block;
    if (whole_segment) {
        block = dos::farmalloc(0x10000);
        std::vector<uint8_t> segment(0x10000);
        for (size_t i = 0; n && i < segment.size(); ++i) segment[i] = body[i % n];
        dos::far_write(block, segment.data(), 0x10000);
    } else {
        block = dos::malloc(static_cast<uint16_t>(std::max<size_t>(n, 1)));
        if (n) dos::far_write(block, body, static_cast<uint32_t>(n));
        a = static_cast<uint16_t>(a % (n + 1));
        b = static_cast<uint16_t>(b % (n + 1));
        if (a > b) std::swap(a, b);
    }
    // The body as the decoder must read it: from image_buf up to finebuff,
    // the offset wrapping within the block's segment.
    const auto length = static_cast<uint16_t>(b - a);
    std::vector<uint8_t> expected_body(length);
    for (uint16_t i = 0; i < length; ++i)
        expected_body[i] = guest_bytes(block + static_cast<uint16_t>(a + i), 1)[0];
    std::vector<uint8_t> want = guest_bytes(gfx::virtualscreen, 64000);
    decode_rle(expected_body, want, transparent);
    {
        Run run({bytes_of(gfx::virtualscreen, 64000)}, {bytes_of(block, 0x10000)});
        decode(block + a, block + b);
        run.finish();
    }
    expect_bytes("the screen against the plain decoder", guest_bytes(gfx::virtualscreen, 64000),
                 want, 0, kScreenBytes);
    dos::free(block);
}

}  // namespace fuzzing
